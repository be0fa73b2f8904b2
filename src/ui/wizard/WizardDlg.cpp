#include "ui/wizard/WizardDlg.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "ui/controls/QtControl.h"
#include "ui/wizard/NextButton.h"

namespace stilbrook {

TWizardDlg::TWizardDlg(const QString& formName) : form_(this) {
    setObjectName(formName);
    // Tells a page from the dialogs it opens (tests answer only the latter).
    setProperty("stilbrookPage", true);
    setWindowModality(Qt::ApplicationModal);
    setSizeGripEnabled(true);
    resize(960, 640);
    BuildFrame();
}

TWizardDlg::~TWizardDlg() = default;

void TWizardDlg::BuildFrame() {
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    auto* stepPanel = new QWidget(splitter);
    auto* stepLayout = new QVBoxLayout(stepPanel);
    stepLayout->setContentsMargins(0, 0, 0, 0);
    steps_ = new QListWidget(stepPanel);
    steps_->setObjectName(QStringLiteral("lstSteps"));
    steps_->setFocusPolicy(Qt::NoFocus);
    steps_->setSelectionMode(QAbstractItemView::NoSelection);
    stepLayout->addWidget(steps_, 1);

    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    // The current step's comment heads the page, as the step list's caption.
    stepComment_ = new QLabel(right);
    stepComment_->setObjectName(QStringLiteral("lblStepComment"));
    QFont heading = stepComment_->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.25);
    stepComment_->setFont(heading);
    rightLayout->addWidget(stepComment_);
    workArea_ = new QWidget(right);
    rightLayout->addWidget(workArea_, 1);
    buttonBar_ = new QHBoxLayout();
    buttonBar_->addStretch(1);
    rightLayout->addLayout(buttonBar_);

    splitter->addWidget(stepPanel);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({160, 800});
    splitter->setChildrenCollapsible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
}

QPushButton* TWizardDlg::AddButton(const QString& name, const QString& caption) {
    return PlaceButton(new QPushButton(caption, this), name);
}

QPushButton* TWizardDlg::PlaceButton(QPushButton* button, const QString& name) {
    button->setObjectName(name);
    button->setAutoDefault(false);
    buttonBar_->addWidget(button);
    return button;
}

void TWizardDlg::ShowPage() {
    show();
    raise();
    activateWindow();
}

void TWizardDlg::HidePage() { hide(); }

void TWizardDlg::ClosePage() {
    closingWizard_ = true;
    close();
}

void TWizardDlg::ShowSteps(const std::vector<TWizardStep>& steps, std::size_t current) {
    steps_->clear();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        auto* item = new QListWidgetItem(QString::number(i + 1) + ". " + ToQString(steps[i].Name), steps_);
        item->setToolTip(ToQString(steps[i].Comment));
        QFont font = item->font();
        font.setBold(i == current);
        item->setFont(font);
        if (i != current) item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
    }
    if (current < steps.size()) {
        stepComment_->setText(ToQString(steps[current].Comment));
        setWindowTitle(ToQString(steps[current].Name));
    }
}

void TWizardDlg::WaitUntilClosed() {
    if (closed_) return;
    QEventLoop loop;
    waitLoop_ = &loop;
    loop.exec();
    waitLoop_ = nullptr;
}

void TWizardDlg::closeEvent(QCloseEvent* event) {
    if (closed_) {
        event->accept();
        return;
    }
    if (!closingWizard_ && !CanClose()) {
        event->ignore();
        return;
    }
    closed_ = true;
    event->accept();
    RunUserAction(this, [this] {
        if (OnPageClose) OnPageClose();
    });
    if (waitLoop_ != nullptr) waitLoop_->quit();
}

void TWizardDlg::keyPressEvent(QKeyEvent* event) {
    if (TNextButton::IsRepeatedEnter(*event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

TNextPageDlg::TNextPageDlg(const QString& formName, bool withBack) : TWizardDlg(formName) {
    if (withBack) {
        QPushButton* back = AddButton(QStringLiteral("btnBack"), QStringLiteral("< &Back"));
        connect(back, &QPushButton::clicked, this, [this] {
            RunUserAction(this, [this] {
                if (OnBack) OnBack();
            });
        });
    }
    QPushButton* next = PlaceButton(new TNextButton(QStringLiteral("&Next >"), this), QStringLiteral("btnNext"));
    QPushButton* cancel = AddButton(QStringLiteral("btnCancel"), QStringLiteral("Cancel"));
    next->setDefault(true);
    connect(next, &QPushButton::clicked, this, [this] {
        // The page has been left already (by this Next's first press or by
        // a Back): its Next belongs to the page now shown.
        if (!isVisible()) return;
        RunUserAction(this, [this] {
            if (OnNext) OnNext();
        });
    });
    connect(cancel, &QPushButton::clicked, this, [this] { close(); });
}

}  // namespace stilbrook
