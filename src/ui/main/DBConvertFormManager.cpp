#include "ui/main/DBConvertFormManager.h"

#include <filesystem>
#include <memory>

#include "sqlserver/DBHelper.h"
#include "sqlserver/DBLogon.h"
#include "sqlserver/UniDBObjectFactory.h"
#include "ui/query/SqlForm.h"

namespace stilbrook {

TDBConvertFormManager::TDBConvertFormManager(TMDIPager& pager, TUniDBObjectFactory& source)
    : TMDIFormManager(pager), source_(source), helper_(source.NewHelper()) {}

TDBConvertFormManager::~TDBConvertFormManager() = default;

TSqlForm& TDBConvertFormManager::NewWindow(const std::string& caption) {
    auto* form = new TSqlForm(source_.Logon().Connection(), *helper_);
    form->setWindowIcon(icons_.Icon(TTreeIcons::Table));
    Open(form, QString::fromStdString(caption));
    return *form;
}

TSqlForm& TDBConvertFormManager::NewSqlWindow(const std::string& prefix) { return NewWindow(prefix + " Query"); }

TSqlForm& TDBConvertFormManager::OpenSqlFile(const std::string& fileName, const std::string& prefix) {
    // Read first: a file that cannot be read opens no window.
    auto form = std::make_unique<TSqlForm>(source_.Logon().Connection(), *helper_);
    form->setWindowIcon(icons_.Icon(TTreeIcons::Table));
    form->LoadFile(fileName);
    TSqlForm& shown = *form;
    Open(form.release(), QString::fromStdString(prefix + " " + std::filesystem::path(fileName).filename().string()));
    return shown;
}

TSqlForm& TDBConvertFormManager::ShowSqlData(const std::string& statement, const std::string& prefix) {
    TSqlForm& form = NewWindow(prefix + " " + statement);
    form.SetSql(statement);
    form.Run();
    return form;
}

}  // namespace stilbrook
