/*
 * Form managers open query windows as tabs of a TMDIPager. Each manager holds one factory, which
 * OpenForm passes to every new form before the pager takes it. The tab caption is built from a
 * prefix and either "Query", a file name, the SQL text or the query text. TMDIFormManager forwards
 * page operations to the pager, and TConvertFormManager adds the scheduled-tasks and log windows.
 */
#include "ui/main/form_managers.h"

#include <QFileInfo>

#include "ui/main/log_viewer.h"
#include "ui/main/mdi_pager.h"
#include "ui/main/mongo_query_form.h"
#include "ui/main/sql_form.h"
#include "ui/task_list_form.h"

namespace quarlen {

namespace {

// A query window of the form class on the factory's connection, in a new tab.
template <class Form, class Factory>
Form* OpenForm(TMDIPager& pager, Factory& factory, const QString& caption) {
    // The pager receives a maker rather than a form, and each form gets its factory before it
    // reaches the pager. The static_cast relies on the pager returning the widget that this maker
    // built.
    auto make = [&factory] {
        auto* form = new Form;
        form->SetFactory(factory);
        return form;
    };
    return static_cast<Form*>(pager.OpenChild(make, caption));
}

}  // namespace

void TMDIFormManager::ShowPage(int index) { pager_.ShowPage(index); }

int TMDIFormManager::PageCount() const { return pager_.PageCount(); }

void TMDIFormManager::CloseAllPages() { pager_.CloseAllPages(); }

void TConvertFormManager::ShowScheduledTasks(QWidget* parent) {
    // The qualified name calls the free function; an unqualified call would name this member and
    // call itself.
    quarlen::ShowScheduledTasks(parent);
}

void TConvertFormManager::ShowLog(QWidget* parent) { ShowLogViewer(parent); }

// --- TDBConvertFormManager -------------------------------------------------------

TDBConvertFormManager::TDBConvertFormManager(TMDIPager& pager, TDBObjectFactory& factory)
    : TConvertFormManager(pager), factory_(factory) {}

TSqlForm* TDBConvertFormManager::Open(const QString& caption) {
    return OpenForm<TSqlForm>(Pager(), factory_, caption);
}

TSqlForm* TDBConvertFormManager::OpenSqlQuery(const QString& prefix) {
    return Open(prefix + " Query");
}

TSqlForm* TDBConvertFormManager::OpenSqlFile(const QString& fileName, const QString& prefix) {
    // The caption uses only the file's name. For example, prefix "Source" and "/tmp/a.sql" give
    // "Source a.sql". When no form is returned, loading is skipped.
    TSqlForm* form = Open(prefix + " " + QFileInfo(fileName).fileName());
    if (form) form->LoadFile(fileName);
    return form;
}

TSqlForm* TDBConvertFormManager::OpenTableData(const QString& sql, const QString& prefix) {
    // The SQL text itself becomes the caption. The text is then set and run at once.
    TSqlForm* form = Open(prefix + " " + sql);
    if (!form) return nullptr;
    form->SetSqlText(sql);
    form->RunSql();
    return form;
}

// --- TMongoConvertFormManager ----------------------------------------------------

TMongoConvertFormManager::TMongoConvertFormManager(TMDIPager& pager, TMongoObjectFactory& factory)
    : TConvertFormManager(pager), factory_(factory) {}

TMongoQueryForm* TMongoConvertFormManager::Open(const QString& caption) {
    return OpenForm<TMongoQueryForm>(Pager(), factory_, caption);
}

TMongoQueryForm* TMongoConvertFormManager::OpenMongoQuery(const QString& prefix) {
    return Open(prefix + " Query");
}

TMongoQueryForm* TMongoConvertFormManager::OpenMongoData(const QString& queryText,
                                                         const QString& prefix) {
    // This follows the same pattern as OpenTableData: the query text is the caption, and it is set
    // and run right away.
    TMongoQueryForm* form = Open(prefix + " " + queryText);
    if (!form) return nullptr;
    form->SetQueryText(queryText);
    form->RunQuery();
    return form;
}

}  // namespace quarlen
