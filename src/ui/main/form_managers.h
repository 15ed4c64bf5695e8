// The managers of the main window's child windows: the base with the page
// operations, the one over the tabbed window area, and the two that open SQL
// windows on the source database and query windows on MongoDB.
#pragma once

#include <QString>
#include <QWidget>
#include <string>

namespace quarlen {

class TDBObjectFactory;
class TMongoObjectFactory;
class TMongoQueryForm;
class TMDIPager;
class TSqlForm;

class TFormManager {
public:
    virtual ~TFormManager() = default;
    virtual void ShowPage(int index) = 0;
    virtual int PageCount() const = 0;
    virtual void CloseAllPages() = 0;
};

// The pages are the child windows of the pager.
class TMDIFormManager : public TFormManager {
public:
    explicit TMDIFormManager(TMDIPager& pager) : pager_(pager) {}
    void ShowPage(int index) override;
    int PageCount() const override;
    void CloseAllPages() override;

protected:
    TMDIPager& Pager() const { return pager_; }

private:
    TMDIPager& pager_;
};

// The tools both managers reach.
class TConvertFormManager : public TMDIFormManager {
public:
    using TMDIFormManager::TMDIFormManager;
    // The task list window, modal.
    static void ShowScheduledTasks(QWidget* parent);
    // The log viewer, modal.
    static void ShowLog(QWidget* parent);
};

// SQL windows on the source database. Each answers the window, or null when
// it could not be created (already reported).
class TDBConvertFormManager : public TConvertFormManager {
public:
    TDBConvertFormManager(TMDIPager& pager, TDBObjectFactory& factory);
    // Caption: prefix + " Query".
    TSqlForm* OpenSqlQuery(const QString& prefix);
    // Caption: prefix + " " + the file's name without its folder; the file in the editor.
    TSqlForm* OpenSqlFile(const QString& fileName, const QString& prefix);
    // Caption: prefix + " " + the text; the text is run at once.
    TSqlForm* OpenTableData(const QString& sql, const QString& prefix);

private:
    TSqlForm* Open(const QString& caption);

    TDBObjectFactory& factory_;
};

// Query windows on MongoDB.
class TMongoConvertFormManager : public TConvertFormManager {
public:
    TMongoConvertFormManager(TMDIPager& pager, TMongoObjectFactory& factory);
    // Caption: prefix + " Query".
    TMongoQueryForm* OpenMongoQuery(const QString& prefix);
    // Caption: prefix + " " + the text; the text is run at once.
    TMongoQueryForm* OpenMongoData(const QString& queryText, const QString& prefix);

private:
    TMongoQueryForm* Open(const QString& caption);

    TMongoObjectFactory& factory_;
};

}  // namespace quarlen
