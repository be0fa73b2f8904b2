/*
 * Fetches a short text over the network and compares it with the running version. Start() sends
 * the request and returns; the reply's finished signal leads to Finished(), which builds the
 * answer for success and failure alike and passes it to `done`.
 */
#include "ui/main/UpdateCheck.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "Version.h"
#include "app/ProductLinks.h"
#include "app/VersionText.h"

namespace stilbrook {

TUpdateCheck::TUpdateCheck(QObject* parent)
    : QObject(parent),
      Url(QStringLiteral("https://%1/latest.txt").arg(QString::fromLatin1(TProductLinks::kUpdateHost))),
      network_(new QNetworkAccessManager(this)) {}

void TUpdateCheck::Start(std::function<void(const TAnswer&)> done) {
    QNetworkRequest request{QUrl(Url)};
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply* reply = network_->get(request);
    // `done` travels in the lambda, so several checks can run side by side. With `this` as
    // context, destroying the object drops the connection and `done` is not called.
    connect(reply, &QNetworkReply::finished, this, [this, reply, done] { Finished(reply, done); });
}

void TUpdateCheck::Finished(QNetworkReply* reply, const std::function<void(const TAnswer&)>& done) {
    // Not a plain delete, as this runs inside the reply's own signal.
    reply->deleteLater();
    TAnswer answer;
    const QString running = QString::fromLatin1(kVersion);
    if (reply->error() != QNetworkReply::NoError) {
        answer.Text = QStringLiteral("Can not check for a newer version: %1 could not be reached (%2).\n"
                                     "This is Stilbrook %3.")
                          .arg(Url, reply->errorString(), running);
    } else {
        // At most 64 bytes are used, so an unexpected page cannot flood the message.
        const QString offered = QString::fromUtf8(reply->read(64)).trimmed();
        answer.Checked = true;
        answer.NewerAvailable = TVersionText::IsNewer(offered.toStdString(), running.toStdString());
        answer.Text = answer.NewerAvailable
                          ? QStringLiteral("Stilbrook %1 is available (this is %2).\nSee %3")
                                .arg(offered, running, QString::fromLatin1(TProductLinks::kHomepage))
                          : QStringLiteral("Stilbrook %1 is the newest version.").arg(running);
    }
    if (done) done(answer);
}

}  // namespace stilbrook
