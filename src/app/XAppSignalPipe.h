#pragma once
// SIGTERM and SIGINT reach the main thread through a self-pipe: the handler
// only writes a byte, a socket notifier calls the callback on the event loop.

#include <QObject>
#include <functional>

class QSocketNotifier;

class XAppSignalPipe : public QObject {
public:
  // One at a time; the handlers are restored when it goes.
  explicit XAppSignalPipe(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
  ~XAppSignalPipe() override;

private:
  void drain();

  std::function<void(int)> onSignal_;
  QSocketNotifier* notifier_ = nullptr;
};
