// The MongoDB query window (caption "Query"): a query editor edtQuery,
// the found documents as JSON text in the read-only memo memJson, a
// toolbar and a status bar. The text is read and run by dest/mongo_query_text.h.
#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <memory>

#include "session/task_session.h"
#include "ui/main/query_tool_bar.h"

class QStatusBar;

namespace quarlen {

class TMongoObjectFactory;

class TMongoQueryForm : public QWidget {
    Q_OBJECT

public:
    explicit TMongoQueryForm(QWidget* parent = nullptr);

    void SetFactory(TMongoObjectFactory& factory);
    void SetQueryText(const QString& text);
    // The "Run" action: runs the whole text.
    void RunQuery();

    // Modal, centred: sets the text, runs it, shows it (the wizard's "View").
    static void ShowQuery(TMongoObjectFactory& factory, const QString& text, QWidget* parent);

private:
    void ShowFailure(const std::string& message);

    TMongoObjectFactory* factory_ = nullptr;
    TMruList recent_;
    QPlainTextEdit* editor_;
    QPlainTextEdit* json_;
    TQueryToolBar tools_;
    QStatusBar* status_;
};

}  // namespace quarlen
