#include "ui/MongoViewDlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "mongo/MongoConnection.h"
#include "mongo/MongoGlobalStore.h"
#include "mongo/MongoObjectFactory.h"
#include "mongo/MongoQueryRunner.h"
#include "ui/controls/QtControl.h"

namespace stilbrook {

TMongoViewDlg::TMongoViewDlg(QWidget* parent, TMongoClient& client, const std::string& query)
    : QDialog(parent), client_(client), query_(query) {
    setObjectName(QStringLiteral("TMongoViewDlg"));
    setWindowTitle(QStringLiteral("Mongo Query"));
    resize(900, 640);
    auto* layout = new QVBoxLayout(this);
    auto* queryText = new QLineEdit(ToQString(query), this);
    queryText->setObjectName(QStringLiteral("edtQuery"));
    queryText->setReadOnly(true);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("lblStatus"));
    result_ = new QPlainTextEdit(this);
    result_->setObjectName(QStringLiteral("memResult"));
    result_->setReadOnly(true);
    result_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(queryText);
    layout->addWidget(status_);
    layout->addWidget(result_, 1);
    layout->addWidget(buttons);
}

void TMongoViewDlg::Run() {
    std::vector<std::string> documents;
    const std::int64_t found = TMongoQueryRunner::RunQueryText(client_, query_, documents, kPageSize);
    status_->setText(found == 0 ? QStringLiteral("Empty") : QStringLiteral("First %1").arg(found));
    QString text;
    for (const std::string& document : documents) text += ToQString(document) + "\n";
    result_->setPlainText(text);
}

QString TMongoViewDlg::StatusText() const { return status_->text(); }

QString TMongoViewDlg::ResultText() const { return result_->toPlainText(); }

void TMongoViewDlg::ShowModal(const std::string& query) {
    TMongoConnection& connection = TMongoGlobalStore::MongoObjectFactory().Get().Connection();
    TMongoViewDlg dialog(QApplication::activeModalWidget(), connection.Client(), query);
    dialog.Run();
    dialog.exec();
}

}  // namespace stilbrook
