// The main window's long commands: they run off the interface thread on the
// picture's next state while the window stays live, the gauge shows their
// progress and "Скасувати" or Escape stops them.
#include <malloc.h>

#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <memory>
#include <utility>

#include "ui/command_runner.h"
#include "ui/error_dispatch.h"
#include "ui/gauge.h"
#include "ui/image_view.h"
#include "ui/main_window.h"

namespace gradbin::ui {

namespace {

constexpr int kCancelButtonGap = 4;

}  // namespace

bool TForm1::isBusy() const noexcept { return runner_ && runner_->busy(); }

void TForm1::cancelCommand() { runner_->cancel(); }

void TForm1::waitForCommand() {
  // Not a nested event loop: once the application has been told to quit
  // (closing a main window does), such a loop returns at once, and this
  // must still wait. The command's end arrives as an event.
  while (isBusy()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void TForm1::showFailure(std::exception_ptr failure) {
  if (failure) runCommand(*prompts_, [&failure] { std::rethrow_exception(failure); });
}

void TForm1::startCommand(std::function<void(const ProgressFn&)> work,
                          std::function<void(bool done, std::exception_ptr failure)> finished,
                          bool cancellable, std::function<void()> cancelled) {
  // Every item that starts a command is disabled while one runs; a file
  // dropped just before is not opened then.
  if (isBusy()) return;
  runner_->start(
      std::move(work),
      [this, finished = std::move(finished), cancelled = std::move(cancelled)](CommandRunner::Outcome outcome,
                                                                                std::exception_ptr failure) {
        if (outcome == CommandRunner::Outcome::Cancelled) {
          if (cancelled) runCommand(*prompts_, cancelled);
          return;
        }
        runCommand(*prompts_, [&] { finished(outcome == CommandRunner::Outcome::Done, failure); });
      },
      cancellable);
}

void TForm1::changePicture(PictureCommand command, std::function<void()> then) {
  if (!history_.holdsCurrent()) {
    changePictureOnCopy(std::move(command), std::move(then));
    return;
  }
  // The command works on the picture itself; the history's copy of it is
  // what the view shows meanwhile and what Cancel puts back, so the picture
  // is never held twice.
  showHeldPicture();
  // Put back on the command's thread when it stops part way; a command that
  // ended just after Cancel was pressed is put back here.
  auto restored = std::make_shared<bool>(false);
  startCommand(
      [this, restored, command = std::move(command)](const ProgressFn& progress) {
        try {
          command(Picture, progress);
        } catch (const CommandCancelled&) {
          history_.restore(Picture);
          *restored = true;
          throw;
        }
      },
      [this, then = std::move(then)](bool done, std::exception_ptr failure) {
        // What the command changed before it failed stays changed, and can
        // be undone like any other step.
        history_.record(Picture);
        releaseFreedMemory();
        showChangedPicture();
        if (!done) std::rethrow_exception(failure);
        if (then) then();
      },
      true, [this, restored] {
        if (!*restored) history_.restore(Picture);
        releaseFreedMemory();
        showPicture();
      });
}

void TForm1::changePictureOnCopy(PictureCommand command, std::function<void()> then) {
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
          Picture = std::move(next->image);
          history_.record(Picture);
          showChangedPicture();
        }
        if (!done) std::rethrow_exception(failure);
        if (then) then();
      });
}

void TForm1::showHeldPicture() {
  // Pictures of other formats are shown from a converted copy of their own.
  const UndoHistory::Shape& shape = history_.currentShape();
  if (shape.format != PixelFormat::Rgb24 || shape.byteSize == 0) return;
  Image1->setImage(QImage(history_.currentBytes(), shape.width, shape.height,
                          static_cast<qsizetype>(shape.byteSize / std::size_t(shape.height)), QImage::Format_BGR888));
}

void TForm1::releaseFreedMemory() {
  // The allocator keeps the pages of a large picture just freed; the next
  // large one is mapped afresh, so they would only add to the window's size.
  ::malloc_trim(0);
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
