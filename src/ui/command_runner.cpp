#include "ui/command_runner.h"

#include <QThread>
#include <utility>

#include "platform/parallel.h"

namespace gradbin::ui {

CommandRunner::CommandRunner(QObject* parent) : QObject(parent) {}

CommandRunner::~CommandRunner() {
  if (!thread_) return;
  cancelRequested_ = true;
  thread_->wait();
  delete thread_;
}

void CommandRunner::start(Work work, Finished finished, bool cancellable) {
  finished_ = std::move(finished);
  cancellable_ = cancellable;
  cancelRequested_ = false;
  lastPercent_ = -1;
  outcome_ = Outcome::Done;
  failure_ = nullptr;

  const ProgressFn progress = [this](int percent) {
    // Inside a pass shared among threads only the stretches that catch the
    // throw and stop every thread take it; elsewhere there it would end the
    // program, and the pass stops at its next report outside them.
    if (cancellable_ && cancelRequested_.load() && !insideParallelPass()) throw CommandCancelled{};
    // Only changes cross to the interface; a pass reports about once a percent.
    if (lastPercent_.exchange(percent) == percent) return;
    QMetaObject::invokeMethod(
        this, [this, percent] { emit progressed(percent); }, Qt::QueuedConnection);
  };
  thread_ = QThread::create([this, work = std::move(work), progress] {
    try {
      work(progress);
    } catch (const CommandCancelled&) {
      outcome_ = Outcome::Cancelled;
    } catch (...) {
      outcome_ = Outcome::Failed;
      failure_ = std::current_exception();
    }
  });
  // Queued: the thread's `finished` is emitted on the thread itself.
  connect(thread_, &QThread::finished, this, &CommandRunner::workEnded, Qt::QueuedConnection);
  emit busyChanged(true);
  thread_->start();
}

void CommandRunner::cancel() {
  if (thread_ && cancellable_) cancelRequested_ = true;
}

void CommandRunner::workEnded() {
  thread_->wait();
  delete std::exchange(thread_, nullptr);
  // A work that ended on its own after Cancel was pressed is still
  // cancelled: the user was told it would be.
  Outcome outcome = outcome_;
  if (outcome == Outcome::Done && cancellable_ && cancelRequested_.load()) outcome = Outcome::Cancelled;
  const Finished finished = std::exchange(finished_, nullptr);
  if (finished) finished(outcome, std::exchange(failure_, nullptr));
  // The finished step may have started the next work already.
  if (!thread_) emit busyChanged(false);
}

}  // namespace gradbin::ui
