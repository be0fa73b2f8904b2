#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TPellucorLogonForm;
}

namespace stilbrook {

class TMongoLogonForm;
class TMongoObjectFactory;
class TMsSqlLogonForm;
class TUniDBObjectFactory;

/// "Stilbrook Logon": the SQL Server form on the first tab and the MongoDB
/// form on the second. "Ok" closes it only when both servers are connected.
class TPellucorLogonForm : public QDialog {
public:
    TPellucorLogonForm(TUniDBObjectFactory& source, TMongoObjectFactory& target, QWidget* parent = nullptr);
    ~TPellucorLogonForm() override;

    /// Shows the dialog modally; true only when both connections are open.
    bool Execute();

    TMsSqlLogonForm& SourceForm() { return *sourceForm_; }
    TMongoLogonForm& TargetForm() { return *targetForm_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Ok();
    void Help();
    bool BothConnected();

    std::unique_ptr<Ui::TPellucorLogonForm> ui_;
    TUniDBObjectFactory& source_;
    TMongoObjectFactory& target_;
    TMsSqlLogonForm* sourceForm_ = nullptr;
    TMongoLogonForm* targetForm_ = nullptr;
};

}  // namespace stilbrook
