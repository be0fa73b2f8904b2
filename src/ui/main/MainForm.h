#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>

namespace Ui {
class TMainForm;
}

class QAction;
class QTabBar;

namespace stilbrook {

class TDBConvertFormManager;
class TDBFacade;
class TDBObjectView;
class TDialogFactory;
class TDialogSessionPrompts;
class TMDIPager;
class TMongoConvertFormManager;
class TMongoObjectFactory;
class TMongoObjectView;
class TPellucorLogonForm;
class TSessionManager;
class TUniDBObjectFactory;

/// The application's main window: the source and target trees on the
/// left, the query windows as tabs on the right, and the menus and tool bar
/// that log on, start the four conversion wizards, reopen saved sessions
/// and open the tools. Everything but Logon, Exit, the Window and Help menus,
/// Database Information and Scheduled Tasks waits for both logons.
class TMainForm : public QMainWindow {
public:
    /// The four session kinds, in the order of the menus.
    enum class TKind { Table, Query, Tables, SimilarTables };

    TMainForm(TUniDBObjectFactory& source, TMongoObjectFactory& target, QWidget* parent = nullptr);
    ~TMainForm() override;

    /// Shows the logon dialog; on a logon, fills both trees and enables
    /// everything.
    void Logon();
    /// Closes every query window (each asking to save changed text; a
    /// window kept open keeps the logon), then logs off both servers and
    /// empties the trees; changes nothing more when either server stays
    /// connected.
    void Logoff();
    bool LoggedOn() const;

    /// A new wizard of the kind, shown until it closes.
    void RunWizard(TKind kind);
    /// A saved session of the kind opened in a new wizard on its summary page.
    void OpenSession(TKind kind, const std::string& fileName);
    /// Asks for a session file of the kind and opens it.
    void ChooseSession(TKind kind);
    /// "Create Batch File", empty.
    void CreateBatchFile();
    /// The SQL window on the source connection.
    void NewSqlWindow();
    void NewMongoQueryWindow();
    void OpenSqlFile(const std::string& fileName);
    /// The create-table dialog, view-only, showing a table of the current
    /// schema as the catalogue describes it.
    void ViewTableStruct(const std::string& table);

    /// Picks a file to open: (caption, Qt filter, default suffix) -> path or
    /// empty. A file dialog unless replaced (tests replace it).
    std::function<std::string(const QString& caption, const QString& filter, const QString& suffix)> ChooseFile;

    QAction* Action(const char* name) const;
    TPellucorLogonForm& LogonDialog() { return *logonForm_; }
    TDBObjectView& SourceView() { return *sourceView_; }
    TMongoObjectView& TargetView() { return *targetView_; }
    TMDIPager& Pager() { return *pager_; }
    TDBConvertFormManager& SqlWindows() { return *sqlWindows_; }
    TMongoConvertFormManager& MongoWindows() { return *mongoWindows_; }
    TDialogFactory& Dialogs() { return *dialogs_; }
    QTabBar& ChildTabs();

protected:
    void showEvent(QShowEvent* event) override;
    /// Each query window with text changed and not saved asks first.
    void closeEvent(QCloseEvent* event) override;

private:
    /// The query windows, each asking to save changed text; false when one
    /// was kept open.
    bool CloseQueryWindows();
    void SetUpLayout();
    std::string ChooseFileInDialog(const QString& caption, const QString& filter, const QString& suffix);
    void CreateToolBar();
    void ConnectActions();
    void ConnectWindowMenu();
    void ConnectHelpMenu();
    void SetLoggedOnActions(bool loggedOn);
    void RunAction(QAction* action, const std::function<void()>& handler);
    void Run(const std::function<void()>& handler);
    void FormShow();
    std::string SourceTypeName() const;
    void TileWindows(Qt::Orientation orientation);
    /// Size, position and the trees' width, kept in the settings store
    /// from one run to the next.
    void RestoreLayout();
    void SaveLayout();

    std::unique_ptr<Ui::TMainForm> ui_;
    TUniDBObjectFactory& source_;
    TMongoObjectFactory& target_;
    TPellucorLogonForm* logonForm_ = nullptr;
    std::unique_ptr<TDialogFactory> dialogs_;
    std::unique_ptr<TDBFacade> facade_;
    TMDIPager* pager_ = nullptr;
    std::unique_ptr<TDBConvertFormManager> sqlWindows_;
    TDBObjectView* sourceView_ = nullptr;
    std::unique_ptr<TMongoConvertFormManager> mongoWindows_;
    TMongoObjectView* targetView_ = nullptr;
    std::unique_ptr<TDialogSessionPrompts> prompts_;
    std::unique_ptr<TSessionManager> sessionManager_;
    bool shown_ = false;
    /// Set when the window was closed during a run and the user chose to
    /// stop it: the window closes once the wizard has.
    bool closeAfterWizard_ = false;
};

}  // namespace stilbrook
