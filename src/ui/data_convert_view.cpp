/*
 * Gives each control event a child QObject, found again by its prefixed object name, that holds
 * one replaceable handler and is fired by the matching Qt signal. A view registers the events a
 * load would fire; DisableEvents saves their handlers by key and empties them, EnableEvents puts
 * them back, both counting nesting depth, and TEventsOff wraps that pair around a scope.
 */
#include "ui/data_convert_view.h"

#include <strings.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <stdexcept>

namespace quarlen {

namespace {

const char kEventPrefix[] = "quarlen.event.";

// Connects the signal that stands for the event on this kind of control.
bool ConnectChange(QWidget* control, TControlEvent* event, const std::function<void()>& fire) {
    // Kinds are tried by cast in turn; a control of no listed kind stays unconnected and the
    // constructor throws.
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // An editable combo box changes by typing as well as by choosing.
        if (combo->isEditable())
            QObject::connect(combo, &QComboBox::currentTextChanged, event, fire);
        else
            QObject::connect(combo, &QComboBox::currentIndexChanged, event, fire);
    } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        QObject::connect(spin, &QSpinBox::valueChanged, event, fire);
    } else if (auto* doubleSpin = qobject_cast<QDoubleSpinBox*>(control)) {
        QObject::connect(doubleSpin, &QDoubleSpinBox::valueChanged, event, fire);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        QObject::connect(edit, &QLineEdit::textChanged, event, fire);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        QObject::connect(memo, &QPlainTextEdit::textChanged, event, fire);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        QObject::connect(button, &QAbstractButton::toggled, event, fire);
    } else if (auto* grid = qobject_cast<QTableWidget*>(control)) {
        QObject::connect(grid, &QTableWidget::cellChanged, event, fire);
    } else if (auto* list = qobject_cast<QListWidget*>(control)) {
        QObject::connect(list, &QListWidget::currentRowChanged, event, fire);
    } else {
        return false;
    }
    return true;
}

bool ConnectClick(QWidget* control, TControlEvent* event, const std::function<void()>& fire) {
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (!button) return false;
    QObject::connect(button, &QAbstractButton::clicked, event, fire);
    return true;
}

std::string ControlName(const QWidget* control) { return control->objectName().toStdString(); }

}  // namespace

TControlEvent& TControlEvent::Of(QWidget* control, const std::string& eventName) {
    QString name = QString::fromStdString(kEventPrefix + eventName);
    // Only direct children are searched, and a child needs both the prefixed name and the
    // TControlEvent type, so repeated calls for one control and event return the same object.
    for (QObject* child : control->children())
        if (child->objectName() == name)
            if (auto* event = dynamic_cast<TControlEvent*>(child)) return *event;
    // The new event is a child of the control, so Qt deletes it with the control.
    return *new TControlEvent(control, eventName);
}

TControlEvent::TControlEvent(QWidget* control, const std::string& eventName) : QObject(control) {
    setObjectName(QString::fromStdString(kEventPrefix + eventName));
    auto fire = [this] { Fire(); };
    // Only "OnChange" and "OnClick" are known; any other name, or one the control's kind lacks,
    // throws below.
    bool connected = eventName == "OnChange"  ? ConnectChange(control, this, fire)
                     : eventName == "OnClick" ? ConnectClick(control, this, fire)
                                              : false;
    if (!connected)
        throw std::logic_error("No event " + eventName + " on control " + ControlName(control));
}

void TControlEvent::Fire() {
    // The handler may replace itself while it runs.
    TNotifyEvent handler = handler_;
    if (handler) handler(parent());
}

void TNotifyEventMap::Add(const std::string& key, TNotifyEvent handler) {
    entries_.emplace_back(key, std::make_unique<TNotifyEventWrapper>(std::move(handler)));
}

const TNotifyEventWrapper* TNotifyEventMap::Find(const std::string& key) const {
    // Linear scan in insertion order, so "Edit1.onchange" finds "Edit1.OnChange".
    for (const auto& [entryKey, wrapper] : entries_)
        if (strcasecmp(entryKey.c_str(), key.c_str()) == 0) return wrapper.get();
    return nullptr;
}

void TDataConvertView::RegisterEvent(QWidget* control, const std::string& eventName) {
    // The key joins object name and event, as "cbbConvertRows.OnChange"; the control is held by
    // QPointer, so a destroyed one is skipped later.
    TControlEvent::Of(control, eventName);  // fails now for an event the control lacks
    registered_.push_back({ControlName(control) + "." + eventName, eventName, control});
}

void TDataConvertView::DisableEvents() {
    // Trace: Disable, Disable, Enable, Enable moves the depth 0→1 (save and empty), 1→2, 2→1, 1→0
    // (restore); only the outer pair touches handlers.
    if (disableDepth_++ > 0) return;
    saved_.Clear();
    for (const TRegisteredEvent& event : registered_) {
        if (!event.control) continue;
        TControlEvent& controlEvent = TControlEvent::Of(event.control, event.eventName);
        saved_.Add(event.key, controlEvent.Handler());
        controlEvent.SetHandler({});
    }
}

void TDataConvertView::EnableEvents() {
    // An Enable without a matching Disable does nothing; a handler set on a registered event while
    // disabled is replaced here by the saved one.
    if (disableDepth_ == 0 || --disableDepth_ > 0) return;
    for (const TRegisteredEvent& event : registered_) {
        const TNotifyEventWrapper* saved = saved_.Find(event.key);
        if (event.control && saved)
            TControlEvent::Of(event.control, event.eventName).SetHandler(saved->Handler);
    }
    // Emptied so the next outermost Disable starts from a clean map.
    saved_.Clear();
}

void TDataConvertView::DoChange(QObject* sender) {
    if (OnChange) OnChange(sender);
}

void TDataConvertView::SetEvent(QWidget* control, const std::string& eventName,
                                TNotifyEvent handler) {
    TControlEvent::Of(control, eventName).SetHandler(std::move(handler));
}

}  // namespace quarlen
