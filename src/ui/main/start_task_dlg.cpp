/*
 * Shows the start dialog: for each of the four conversion kinds in kKinds, one button starts its
 * wizard and one opens a saved session, with a menu of the kind's recent session files. No button
 * acts at once. Each click stores an action in chosen_ and accepts the dialog. ShowStartTaskDialog
 * runs the stored action with the caller's TStartTaskActions only after exec returns, so the
 * dialog is closed before a wizard or session opens. An action whose callback in TStartTaskActions
 * is empty does nothing.
 */
#include "ui/main/start_task_dlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/application.h"
#include "app/product_session_object_factory.h"
#include "session/task_session.h"
#include "ui/common_control_names.h"
#include "ui/main/main_control_names.h"

namespace quarlen {

namespace {

// One conversion kind: the kind passed to the actions, the caption and icon of both its buttons,
// and the object names of its controls.
struct TKindLink {
    const char* Kind;
    const char* Caption;
    const char* WizardLink;     // starts the wizard of the kind
    const char* SessionButton;  // opens a saved session of the kind
    const char* RecentMenu;     // the session button's recent files
    QStyle::StandardPixmap Icon;
};

// The order here is the order of the buttons, top to bottom, in both groups.
const TKindLink kKinds[] = {
    {"TableToMongoCollection", "Convert From Table", main_controls::lnkWizardTable,
     main_controls::btnSessionTable, main_controls::mnuRecentTable, QStyle::SP_FileIcon},
    {"QueryToMongoCollection", "Convert From Query", main_controls::lnkWizardQuery,
     main_controls::btnSessionQuery, main_controls::mnuRecentQuery,
     QStyle::SP_FileDialogContentsView},
    {"TableSetToMongoCollectionSet", "Convert All Tables", main_controls::lnkWizardTables,
     main_controls::btnSessionTables, main_controls::mnuRecentTables, QStyle::SP_DirIcon},
    {"TableSetToMongoCollection", "Convert Similar Tables", main_controls::lnkWizardSimilarTables,
     main_controls::btnSessionSimilarTables, main_controls::mnuRecentSimilarTables,
     QStyle::SP_FileDialogDetailedView},
};

// Expanding width makes every button of a group as wide as the group.
QToolButton* NewLink(QWidget* parent, const TKindLink& link, const QString& name) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(link.Caption);
    button->setIcon(parent->style()->standardIcon(link.Icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

}  // namespace

// Reads the recent list kept under the registry subkey the factory's file setting gives for the
// kind.
std::vector<std::string> RecentSessions(const std::string& kind) {
    TRARiRezezSessionObjectFactory factory;
    return TMruList(factory.GetFileSetting(kind).RegistrySubKey).Items();
}

TStartTaskDlg::TStartTaskDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(main_controls::StartTaskDlg);
    setWindowTitle("Start a task - Quarlen");
    auto* wizards = new QGroupBox("Wizard", this);
    wizards->setObjectName(main_controls::grpWizard);
    AddWizardLinks(wizards);
    auto* sessions = new QGroupBox("Open Saved Session", this);
    sessions->setObjectName(main_controls::grpOpenSession);
    AddSessionLinks(sessions);

    auto* notShow = new QCheckBox("Do not show on start", this);
    notShow->setObjectName(main_controls::chkNotShowLaunch);
    // The box shows the inverse of ShowLaunch.
    notShow->setChecked(!ShowLaunch());
    // clicked fires only on a user click, so setChecked above does not write the setting back.
    connect(notShow, &QCheckBox::clicked, this, [](bool checked) { SetShowLaunch(!checked); });
    auto* close = new QPushButton("Close", this);
    close->setObjectName(common_controls::btnClose);
    // Closing leaves chosen_ empty, so nothing runs.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* groups = new QHBoxLayout;
    groups->addWidget(wizards);
    groups->addWidget(sessions);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(notShow);
    bottom->addStretch();
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(bottom);
}

void TStartTaskDlg::AddWizardLinks(QWidget* group) {
    auto* layout = new QVBoxLayout(group);
    for (const TKindLink& link : kKinds) {
        QToolButton* button = NewLink(group, link, link.WizardLink);
        // The kind is copied into a std::string that each lambda holds by value.
        std::string kind = link.Kind;
        connect(button, &QToolButton::clicked, this, [this, kind] {
            Choose([kind](const TStartTaskActions& actions) {
                if (actions.StartWizard) actions.StartWizard(kind);
            });
        });
        layout->addWidget(button);
    }
    layout->addStretch();
}

// The face of each button opens the file dialog; its "..." part lists the
// recent files of the kind, each captioned with its full path.
void TStartTaskDlg::AddSessionLinks(QWidget* group) {
    auto* layout = new QVBoxLayout(group);
    for (const TKindLink& link : kKinds) {
        QToolButton* button = NewLink(group, link, link.SessionButton);
        // Splits the button: its face clicks, and its arrow opens the menu.
        button->setPopupMode(QToolButton::MenuButtonPopup);
        std::string kind = link.Kind;
        connect(button, &QToolButton::clicked, this, [this, kind] {
            Choose([kind](const TStartTaskActions& actions) {
                if (actions.OpenSessionWithDialog) actions.OpenSessionWithDialog(kind);
            });
        });
        auto* menu = new QMenu(button);
        menu->setObjectName(link.RecentMenu);
        // The recent list is read once, when the dialog is built.
        for (const std::string& file : RecentSessions(kind)) {
            // A menu takes "&" as the mark of a shortcut key; a path shows it as is.
            QAction* item = menu->addAction(QString::fromStdString(file).replace("&", "&&"));
            connect(item, &QAction::triggered, this, [this, kind, file] {
                Choose([kind, file](const TStartTaskActions& actions) {
                    // Kind and file are captured by value, since the action runs after the dialog
                    // has closed.
                    if (actions.OpenSessionFile) actions.OpenSessionFile(kind, file);
                });
            });
        }
        button->setMenu(menu);
        layout->addWidget(button);
    }
    layout->addStretch();
}

void TStartTaskDlg::Choose(std::function<void(const TStartTaskActions&)> action) {
    // A later choice replaces an earlier one; accept ends exec.
    chosen_ = std::move(action);
    accept();
}

void ShowStartTaskDialog(const TStartTaskActions& actions, QWidget* parent) {
    TStartTaskDlg dialog(parent);
    dialog.exec();
    // Chosen is empty after Close or when the window is closed, so nothing runs.
    if (dialog.Chosen()) dialog.Chosen()(actions);
}

}  // namespace quarlen
