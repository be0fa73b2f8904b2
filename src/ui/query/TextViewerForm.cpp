/*
 * Shows a text page by page in a read-only memo. SetValue hands the value to a TTextPages, fits
 * the page bar to the page count and calls ShowPage, which puts a single page into the memo. The
 * arrow buttons, their shortcuts and the spin box end in ShowPage too, and the spin box's value is
 * the one record of the current page. CopyAll reads from the pages, not from the memo.
 */
#include "ui/query/TextViewerForm.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/CellText.h"
#include "tools/TextPages.h"
#include "ui/controls/WaitCursor.h"

namespace stilbrook {

// The memo and the page bar must exist before the closing SetValue call, which writes to both.
// That call also creates pages_, so PageCount, ShowPage and CopyAll can use it without a null
// check.
TTextViewerForm::TTextViewerForm(QWidget* parent, const QString& caption)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TTextViewerForm"));
    setWindowTitle(caption);
    resize(720, 480);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("memText"));
    memo_->setReadOnly(true);
    // A line wider than the window is wrapped, words or no words: one line
    // of megabytes cannot be drawn in one piece.
    memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreatePageBar());
    layout->addWidget(memo_, 1);
    layout->addWidget(buttons);
    // No value yet: one empty page, nothing to move to.
    SetValue({});
}

TTextViewerForm::~TTextViewerForm() = default;

QWidget* TTextViewerForm::CreatePageBar() {
    pageBar_ = new QWidget(this);
    auto tool = [this](const char* name, QStyle::StandardPixmap icon, const QString& hint, const QKeySequence& keys) {
        auto* button = new QToolButton(pageBar_);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(style()->standardIcon(icon));
        button->setToolTip(QStringLiteral("%1 (%2)").arg(hint, keys.toString(QKeySequence::NativeText)));
        button->setAutoRaise(true);
        // The shortcut belongs to the dialog and clicks the button instead of calling ShowPage. A
        // disabled button ignores click(), so the keys stop at the first and last page just as the
        // mouse does.
        connect(new QShortcut(keys, this), &QShortcut::activated, button, &QToolButton::click);
        return button;
    };
    prior_ = tool("btnPriorPage", QStyle::SP_ArrowBack, QStringLiteral("Prior Page"), QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    next_ = tool("btnNextPage", QStyle::SP_ArrowForward, QStringLiteral("Next Page"), QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    connect(prior_, &QToolButton::clicked, this, [this] { ShowPage(PageIndex() - 1); });
    connect(next_, &QToolButton::clicked, this, [this] { ShowPage(PageIndex() + 1); });
    page_ = new QSpinBox(pageBar_);
    page_->setObjectName(QStringLiteral("spnPage"));
    page_->setPrefix(QStringLiteral("Page "));
    // With tracking off, typing 12 reports 12 once it is entered, instead of laying out page 1 on
    // the way.
    page_->setKeyboardTracking(false);
    connect(page_, &QSpinBox::valueChanged, this, [this](int page) { ShowPage(page - 1); });
    pageCount_ = new QLabel(pageBar_);
    pageCount_->setObjectName(QStringLiteral("lblPages"));
    auto* copyAll = new QPushButton(QStringLiteral("Copy &All"), pageBar_);
    copyAll->setObjectName(QStringLiteral("btnCopyAll"));
    connect(copyAll, &QPushButton::clicked, this, [this] { CopyAll(); });
    auto* layout = new QHBoxLayout(pageBar_);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : {static_cast<QWidget*>(prior_), static_cast<QWidget*>(page_), static_cast<QWidget*>(next_),
                            static_cast<QWidget*>(pageCount_)}) {
        layout->addWidget(widget);
    }
    layout->addStretch(1);
    layout->addWidget(copyAll);
    pageBar_->hide();
    return pageBar_;
}

void TTextViewerForm::Execute(std::string value) {
    SetValue(std::move(value));
    exec();
}

void TTextViewerForm::SetValue(std::string value) {
    pages_ = std::make_unique<TTextPages>(std::move(value));
    const int count = PageCount();
    pageBar_->setVisible(count > 1);
    pageCount_->setText(QStringLiteral("of %1 (%2)").arg(count).arg(QString::fromStdString(TCellText::Size(pages_->Text().size()))));
    {
        // Both calls can change the value left from an earlier text and would then emit
        // valueChanged, showing a page before the explicit ShowPage(0) below.
        const QSignalBlocker quiet(page_);
        page_->setRange(1, count);
        page_->setValue(1);
    }
    ShowPage(0);
}

QString TTextViewerForm::Text() const { return memo_->toPlainText(); }

int TTextViewerForm::PageCount() const { return static_cast<int>(pages_->Count()); }

int TTextViewerForm::PageIndex() const { return page_->value() - 1; }

// An index outside the pages is ignored and the current page stays. With 3 pages, index 2 puts 3
// in the spin box, enables Prior (2 > 0) and disables Next (3 < 3 is false). The signal is blocked
// because setValue would otherwise call back into this method.
void TTextViewerForm::ShowPage(int index) {
    if (index < 0 || index >= PageCount()) return;
    {
        const QSignalBlocker quiet(page_);
        page_->setValue(index + 1);
    }
    const std::string_view page = pages_->Page(static_cast<std::size_t>(index));
    memo_->setPlainText(QString::fromUtf8(page.data(), static_cast<qsizetype>(page.size())));
    prior_->setEnabled(index > 0);
    next_->setEnabled(index + 1 < PageCount());
}

void TTextViewerForm::CopyAll() {
    TWaitCursor wait;
    QApplication::clipboard()->setText(QString::fromStdString(pages_->Text()));
}

}  // namespace stilbrook
