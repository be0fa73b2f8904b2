#include "sqlserver/DBLogon.h"

#include "base/RttiUtil.h"
#include "log/Log.h"
#include "log/Logger.h"
#include "platform/Exceptions.h"
#include "sqlserver/DBHelper.h"
#include "sqlserver/DBLogonOption.h"
#include "sqlserver/DBTunnel.h"
#include "sqlserver/UniConnection.h"
#include "sqlserver/UniQuery.h"

namespace stilbrook {

TDBLogon::TDBLogon(const std::string& kind, std::unique_ptr<TDBTunnel> tunnel)
    : kind_(kind),
      connection_(std::make_unique<TUniConnection>()),
      options_(TRttiUtil::CreateAs<TDBLogonOption>(TRttiUtil::QualifiedName(kind + "DBLogonOption"),
                                                   "TDBLogonOption")),
      tunnel_(std::move(tunnel)) {}

TDBLogon::~TDBLogon() {
    connection_->Disconnect();
    if (tunnel_) tunnel_->Close();
}

void TDBLogon::SetTunnel(std::unique_ptr<TDBTunnel> tunnel) {
    if (tunnel_) tunnel_->Close();
    tunnel_ = std::move(tunnel);
}

bool TDBLogon::LogonFromIni(const std::string& fileName, const std::string& section) {
    options_->LoadFromIni(fileName, section);
    Disconnect();
    options_->ApplyToConnection(*connection_);
    std::string prefix = "Can not via ini login database " + connection_->Database + ". ";
    if (options_->UseSSH) OpenTunnel(prefix + "At SSH connect: ");
    Connect(prefix);
    return connection_->Connected();
}

bool TDBLogon::LogonFromParams(const TParamList& params) {
    options_->LoadFromParams(params);
    Disconnect();
    options_->ApplyToConnection(*connection_);
    Connect("Can not via cmd login database " + connection_->Database + ". ");
    return connection_->Connected();
}

bool TDBLogon::LogonFromOptions() {
    Disconnect();
    options_->ApplyToConnection(*connection_);
    if (options_->UseSSH) OpenTunnel("");
    Connect("");
    return connection_->Connected();
}

void TDBLogon::ConnectWithoutDatabase() {
    Disconnect();
    options_->ApplyToConnection(*connection_);
    connection_->Database.clear();
    if (options_->UseSSH) OpenTunnel("");
    Connect("");
}

void TDBLogon::OpenTunnel(const std::string& failurePrefix) {
    if (!tunnel_) throw EStilbrook(failurePrefix + "no SSH tunnel is available.");
    const auto& ssh = options_->SSHOption;
    int localPort = 0;
    try {
        localPort = tunnel_->Open(ssh.SSHHost, ssh.SSHPort, ssh.SSHUserName, ssh.SSHPassword, connection_->Port);
    } catch (const std::exception& error) {
        throw EStilbrook(failurePrefix + error.what());
    }
    connection_->Server = "127.0.0.1";
    connection_->Port = localPort;
}

void TDBLogon::Connect(const std::string& failurePrefix) {
    try {
        connection_->Connect();
    } catch (const std::exception& error) {
        Disconnect();
        throw EStilbrook(failurePrefix + error.what());
    }
}

bool TDBLogon::EnsureConnected() {
    if (RunsTestStatement()) return true;
    try {
        connection_->Connect();
        return true;
    } catch (const std::exception& error) {
        if (OnError) {
            OnError(error.what());
        } else {
            TLog::GetLogger().Error(error.what());
        }
        return false;
    }
}

bool TDBLogon::RunsTestStatement() {
    if (!connection_->Connected()) return false;
    auto helper = TRttiUtil::CreateAs<TDBHelper>(TRttiUtil::QualifiedName(kind_ + "DBHelper"), "TDBHelper");
    try {
        TUniQuery query(*connection_);
        query.SQL = helper->GetTestSql();
        query.Open();
        return true;
    } catch (const EStilbrook&) {
        return false;
    }
}

void TDBLogon::Disconnect() {
    connection_->Disconnect();
    if (tunnel_) tunnel_->Close();
}

std::string TDBLogon::DisplayName() const { return options_->GetDisplayName(*connection_); }

}  // namespace stilbrook
