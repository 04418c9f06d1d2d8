#pragma once

#include <QString>
#include <QStringList>

namespace gradbin::ui {

// How many files "Останні файли" offers.
inline constexpr int kRecentFileCount = 8;

// `recent` with `fileName` moved or added to the front, at most
// kRecentFileCount names.
QStringList withRecentFile(QStringList recent, const QString& fileName);

// The list as last saved in the user's settings, and saving it.
QStringList loadRecentFiles();
void saveRecentFiles(const QStringList& recent);

}  // namespace gradbin::ui
