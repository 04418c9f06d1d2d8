// The main window's long commands: they run off the interface thread on the
// picture's next state while the window stays live, the gauge shows their
// progress and "Скасувати" or Escape stops them.
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <memory>
#include <utility>

#include "ui/command_runner.h"
#include "ui/error_dispatch.h"
#include "ui/gauge.h"
#include "ui/main_window.h"

namespace gradbin::ui {

namespace {

constexpr int kCancelButtonGap = 4;

}  // namespace

bool TForm1::isBusy() const noexcept { return runner_->busy(); }

void TForm1::cancelCommand() { runner_->cancel(); }

void TForm1::waitForCommand() {
  if (!isBusy()) return;
  QEventLoop loop;
  const auto connection = connect(runner_, &CommandRunner::busyChanged, &loop, [&loop](bool busy) {
    if (!busy) loop.quit();
  });
  loop.exec();
  disconnect(connection);
}

void TForm1::showFailure(std::exception_ptr failure) {
  if (failure) runCommand(*prompts_, [&failure] { std::rethrow_exception(failure); });
}

void TForm1::startCommand(std::function<void(const ProgressFn&)> work,
                          std::function<void(bool done, std::exception_ptr failure)> finished,
                          bool cancellable) {
  // Every item that starts a command is disabled while one runs; a file
  // dropped just before is not opened then.
  if (isBusy()) return;
  runner_->start(
      std::move(work),
      [this, finished = std::move(finished)](CommandRunner::Outcome outcome, std::exception_ptr failure) {
        if (outcome == CommandRunner::Outcome::Cancelled) return;
        runCommand(*prompts_, [&] { finished(outcome == CommandRunner::Outcome::Done, failure); });
      },
      cancellable);
}

void TForm1::changePicture(PictureCommand command, std::function<void()> then) {
  // The copy is made on the command's thread too: for a large picture it is
  // the slowest part of a fast command.
  struct Next {
    WorkingImage image;
    bool copied = false;
  };
  auto next = std::make_shared<Next>();
  startCommand(
      [this, next, command = std::move(command)](const ProgressFn& progress) {
        next->image = Picture;
        next->copied = true;
        command(next->image, progress);
      },
      [this, next, then = std::move(then)](bool done, std::exception_ptr failure) {
        if (next->copied) {
          // What the command changed before it failed stays changed, and can
          // be undone like any other step.
          Picture = std::move(next->image);
          history_.record(Picture);
          showChangedPicture();
        }
        if (!done) std::rethrow_exception(failure);
        if (then) then();
      });
}

void TForm1::commandRunning(bool running) {
  // Every item but the view's and Exit: even Save waits, as it reads the
  // picture the command is about to replace.
  const std::function<void(QMenu*)> enable = [&](QMenu* menu) {
    for (QAction* item : menu->actions()) {
      if (item->menu()) enable(item->menu());
      if (item->objectName() != QStringLiteral("Exit1Click")) item->setEnabled(!running);
    }
  };
  for (QAction* top : menuBar()->actions()) {
    if (QMenu* menu = top->menu()) {
      if (menu->objectName() != QStringLiteral("View1")) enable(menu);
    } else {
      top->setEnabled(!running);
    }
  }
  // The view menu stays live, but its page items would replace the picture.
  refreshPageItems();
  CancelButton->setVisible(running);
  CancelButton->setEnabled(running && runner_->cancellable());
  placeGauge();
  if (!running) {
    refreshTitle();
    rebuildRecentMenu();
    if (closeAfterCommand_) {
      closeAfterCommand_ = false;
      close();
    }
  }
}

void TForm1::placeGauge() {
  const int full = gaugeWidth_;
  if (CancelButton->isHidden()) {
    CGauge1->resize(full, CGauge1->height());
    return;
  }
  const int buttonWidth = CancelButton->sizeHint().width();
  CGauge1->resize(std::max(1, full - buttonWidth - kCancelButtonGap), CGauge1->height());
  CancelButton->setGeometry(CGauge1->geometry().right() + 1 + kCancelButtonGap,
                            CGauge1->geometry().center().y() - CancelButton->sizeHint().height() / 2,
                            buttonWidth, CancelButton->sizeHint().height());
}

}  // namespace gradbin::ui
