// Views of the conversion pages: the change events of named controls, kept
// so that they can be switched off while a model is loaded into the controls
// and put back exactly as they were.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quarlen {

// A handler of a control's event; the sender is the control (or null).
using TNotifyEvent = std::function<void(QObject* sender)>;

// The one handler of one event of one control ("OnChange" of a combo box).
// It lives on the control, so whoever holds the control can read the handler
// and put another in its place; the Qt signal is connected once, to Fire.
// "OnChange" is the value or text change of the control's kind, "OnClick"
// the click of a button.
class TControlEvent : public QObject {
public:
    static TControlEvent& Of(QWidget* control, const std::string& eventName);

    const TNotifyEvent& Handler() const { return handler_; }
    void SetHandler(TNotifyEvent handler) { handler_ = std::move(handler); }

private:
    TControlEvent(QWidget* control, const std::string& eventName);
    void Fire();

    TNotifyEvent handler_;
};

// A saved handler.
class TNotifyEventWrapper {
public:
    explicit TNotifyEventWrapper(TNotifyEvent handler) : Handler(std::move(handler)) {}
    TNotifyEvent Handler;
};

// Saved handlers by key ("cbbConvertRows.OnChange"). Keys keep their order
// of insertion and are compared without regard to letter case; a key added
// twice keeps both entries and Find answers the first.
class TNotifyEventMap {
public:
    void Add(const std::string& key, TNotifyEvent handler);
    // Null when the key is absent.
    const TNotifyEventWrapper* Find(const std::string& key) const;
    int Count() const { return static_cast<int>(entries_.size()); }
    void Clear() { entries_.clear(); }

private:
    std::vector<std::pair<std::string, std::unique_ptr<TNotifyEventWrapper>>> entries_;
};

class TDataConvertView {
public:
    virtual ~TDataConvertView() = default;

    // Set by the owning controller.
    TNotifyEvent OnChange;

    // Registers an event that loading a model into the controls would fire.
    void RegisterEvent(QWidget* control, const std::string& eventName);
    // Saves and empties the handlers of the registered events. Calls nest:
    // only the outermost pair saves and restores, so an inner load cannot
    // save the emptied handlers and put those back.
    void DisableEvents();
    // Puts the saved handlers back on their events.
    void EnableEvents();
    bool EventsDisabled() const { return disableDepth_ > 0; }
    int RegisteredCount() const { return static_cast<int>(registered_.size()); }

    void DoChange(QObject* sender);
    // Checks what the user typed before the page may be left.
    virtual bool CheckInput() { return true; }

    // Sets the handler of a control's event.
    static void SetEvent(QWidget* control, const std::string& eventName, TNotifyEvent handler);

private:
    struct TRegisteredEvent {
        std::string key;
        std::string eventName;
        QPointer<QWidget> control;
    };
    std::vector<TRegisteredEvent> registered_;
    TNotifyEventMap saved_;
    int disableDepth_ = 0;
};

// The registered events of a view switched off for one scope (a load); they
// come back on when the scope ends, also when the load fails.
class TEventsOff {
public:
    explicit TEventsOff(TDataConvertView* view) : view_(view) {
        if (view_) view_->DisableEvents();
    }
    ~TEventsOff() {
        if (view_) view_->EnableEvents();
    }
    TEventsOff(const TEventsOff&) = delete;
    TEventsOff& operator=(const TEventsOff&) = delete;

private:
    TDataConvertView* view_;
};

}  // namespace quarlen
