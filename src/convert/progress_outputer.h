// The outputer of the run page: progress bar, labels and message list.
#pragma once

#include <memory>
#include <string>

#include "convert/outputer.h"
#include "convert/progress_monitor.h"

namespace quarlen {

// Drives the run page: progress bar, labels and message list.
class TProgressConvertOutputer : public TConvertOutputer {
public:
    TProgressConvertOutputer();

    void Setup(IProgressBarView* progressBar, ILabelView* statusLabel,
               IMessageListView* messageList, ILabelView* percentLabel, ILabelView* errorLabel);
    TGUIProgressMonitor& Monitor() { return *monitor_; }

    void Output(const std::string& text) override;
    void Reset() override;
    // In the message list; one that does not balance also in the error label.
    void OutputReckoning(const std::string& line, bool balanced) override;

    void OnErrorHandler() override;
    void OnStopMessageHandler() override {}
    void OnStartHandler() override;
    void OnEndHandler() override;
    void OnProgressHandler() override;

private:
    std::unique_ptr<TGUIProgressMonitor> monitor_;
    IMessageListView* messageList_ = nullptr;
};

}  // namespace quarlen
