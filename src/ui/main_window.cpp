#include "ui/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "ui/error_dispatch.h"
#include "ui/gauge.h"
#include "ui/image_view.h"
#include "ui/mask_dialog.h"
#include "ui/qt_user_prompts.h"

namespace gradbin::ui {

namespace {

constexpr QPoint kWindowPosition{463, 189};
constexpr QRect kPanelGeometry{0, 0, 313, 57};
constexpr int kPictureTop = 58;
constexpr QSize kInitialPictureSize{305, 66};
// The panel spans the window less 10 pixels, the gauge the panel less 20. The
// window's width counts its frame, 8 pixels more than the client area.
constexpr int kFrameExtraWidth = 8;
constexpr int kPanelInset = 10;
constexpr int kGaugeInset = 20;
constexpr int kFontPixelSize = 11;

struct MenuEntry {
  const char* caption;
  const char* handlerName;
  void (TForm1::*handler)();
};

struct MenuSpec {
  const char* caption;
  const char* objectName;
  std::initializer_list<MenuEntry> items;
};

QLineEdit* makeEdit(QWidget* parent, const char* name, QRect geometry, bool readOnly) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(geometry);
  edit->setReadOnly(readOnly);
  return edit;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, QPoint position) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->move(position);
  label->adjustSize();
  return label;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), prompts_(std::make_unique<QtUserPrompts>(this)) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Градієнт та бінаризація"));
  QFont smallFont = font();
  smallFont.setPixelSize(kFontPixelSize);
  setFont(smallFont);
  createControls();
  createMenu();
  layOutForPicture();
  move(kWindowPosition);
}

TForm1::~TForm1() = default;

void TForm1::createControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
  setCentralWidget(client);

  Panel1 = new QFrame(client);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setGeometry(kPanelGeometry);

  Edit1 = makeEdit(Panel1, "Edit1", QRect(11, 7, 38, 21), true);
  Label1 = makeLabel(Panel1, "Label1", QStringLiteral("X"), QPoint(56, 10));
  Label2 = makeLabel(Panel1, "Label2", QStringLiteral("Поріг"), QPoint(128, 10));
  Edit3 = makeEdit(Panel1, "Edit3", QRect(164, 7, 37, 21), false);
  CGauge1 = new TCGauge(Panel1);
  CGauge1->setObjectName(QStringLiteral("CGauge1"));
  CGauge1->setGeometry(8, 33, 297, 14);

  // The height field belongs to the window, not the panel, and lies over it.
  Edit2 = makeEdit(client, "Edit2", QRect(72, 7, 38, 21), true);
  Edit2->raise();
  setTabOrder(Edit1, Edit3);
  setTabOrder(Edit3, Edit2);

  ImageScroll = new QScrollArea(client);
  ImageScroll->setObjectName(QStringLiteral("ImageScroll"));
  ImageScroll->setFrameShape(QFrame::NoFrame);
  ImageScroll->setWidgetResizable(false);
  Image1 = new ImageView;
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->resize(kInitialPictureSize);
  ImageScroll->setWidget(Image1);
}

void TForm1::createMenu() {
  const MenuSpec menus[] = {
      {"Файл",
       "File1",
       {{"Відкрити", "Open2Click", &TForm1::Open2Click},
        {"Зберегти як", "Save1Click", &TForm1::Save1Click},
        {"Вихід", "Exit1Click", &TForm1::Exit1Click}}},
      {"Дії",
       "Actions1",
       {{"Чорно-біле", "Loadmap1Click", &TForm1::Loadmap1Click},
        {"Бінаризація", "Binaryse1Click", &TForm1::Binaryse1Click},
        {"Гістограма", "N5Click", &TForm1::N5Click},
        {"Інвертувати", "N7Click", &TForm1::N7Click},
        {"Завади", "N1Click", &TForm1::N1Click},
        {QT_TR_NOOP("Бінаризація документа…"), "BinarizeDocumentClick", &TForm1::BinarizeDocumentClick}}},
      {"Фільтр",
       "Filter1",
       {{"Логічний", "LogicalClick", &TForm1::LogicalClick},
        {"Математичний", "Mathematical1Click", &TForm1::Mathematical1Click},
        {"Медіанний", "Median", &TForm1::Median}}},
  };
  const MenuEntry refresh{"Обновити", "N4Click", &TForm1::N4Click};

  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  const auto connectEntry = [this](QAction* action, const MenuEntry& entry) {
    action->setObjectName(QString::fromLatin1(entry.handlerName));
    const auto handler = entry.handler;
    connect(action, &QAction::triggered, this,
            [this, handler] { runCommand(*prompts_, [this, handler] { (this->*handler)(); }); });
  };
  for (const MenuSpec& menuDefinition : menus) {
    QMenu* menu = bar->addMenu(QString::fromUtf8(menuDefinition.caption));
    menu->setObjectName(QString::fromLatin1(menuDefinition.objectName));
    for (const MenuEntry& entry : menuDefinition.items)
      connectEntry(menu->addAction(QString::fromUtf8(entry.caption)), entry);
  }
  connectEntry(bar->addAction(QString::fromUtf8(refresh.caption)), refresh);
}

void TForm1::attachWindows(TForm3* form3, TForm4* form4) {
  Form3 = form3;
  Form4 = form4;
  if (Form4) Form4->setTarget(&Mask, prompts_.get());
}

void TForm1::setPrompts(std::unique_ptr<UserPrompts> prompts) {
  prompts_ = std::move(prompts);
  if (Form4) Form4->setTarget(&Mask, prompts_.get());
}

void TForm1::layOutForPicture() {
  const QSize picture =
      Picture.isOpen() ? QSize(Picture.ImageWidth, Picture.ImageHeight) : kInitialPictureSize;
  Image1->resize(picture);

  // The window grows with the picture up to the screen's free area; beyond
  // that the picture scrolls.
  QSize room(picture.width(), picture.height());
  if (const QScreen* screen = this->screen()) {
    const QSize frame = frameGeometry().size() - geometry().size();
    room =
        screen->availableGeometry().size() - frame - QSize(0, menuBar()->sizeHint().height() + kPictureTop);
  }
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  QSize view = picture.boundedTo(room);
  if (picture.width() > room.width()) view.setHeight(std::min(picture.height() + scrollBar, room.height()));
  if (picture.height() > room.height()) view.setWidth(std::min(picture.width() + scrollBar, room.width()));
  ImageScroll->setGeometry(QRect(QPoint(0, kPictureTop), view));

  const int clientWidth = std::max(view.width(), kPanelGeometry.width());
  if (Picture.isOpen()) {
    Panel1->resize(clientWidth + kFrameExtraWidth - kPanelInset, Panel1->height());
    CGauge1->resize(Panel1->width() - kGaugeInset, CGauge1->height());
  }
  centralWidget()->setFixedSize(clientWidth, std::max(kPanelGeometry.height(), kPictureTop + view.height()));
  // The window takes exactly the menu bar and the client area, smaller as well
  // as larger than before.
  layout()->activate();
  setFixedSize(sizeHint());
}

void TForm1::showPictureSize() {
  Edit1->setText(QString::number(Picture.ImageWidth));
  Edit2->setText(QString::number(Picture.ImageHeight));
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Closing the main window ends the program, even with the histogram
  // window still open.
  event->accept();
  QCoreApplication::quit();
}

}  // namespace gradbin::ui
