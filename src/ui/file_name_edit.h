// A file-name edit: the name is chosen with a file dialog (the button at its
// right end), never typed.
#pragma once

#include <QLineEdit>

namespace quarlen {

class TFileNameEdit : public QLineEdit {
public:
    explicit TFileNameEdit(QWidget* parent = nullptr);

    // The name the file dialog offers when the edit is empty.
    void SetProposedName(const QString& name) { proposed_ = name; }
    const QString& ProposedName() const { return proposed_; }

private:
    void Browse();

    QString proposed_;
};

}  // namespace quarlen
