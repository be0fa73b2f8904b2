#pragma once

#include <QDialog>

#include <memory>
#include <string>

class QLabel;
class QPlainTextEdit;
class QSpinBox;
class QToolButton;

namespace stilbrook {

class TTextPages;

/// "Text": a long text or a binary value (as hexadecimal) of a result
/// grid's cell, read-only, shown modally. Lines wrap at the window's edge.
/// A value longer than a page (see TTextPages) shows a page at a time, with
/// the pages to move through and Copy All for the whole value: a text view
/// holding megabytes took minutes and gigabytes to lay out.
class TTextViewerForm : public QDialog {
public:
    explicit TTextViewerForm(QWidget* parent, const QString& caption = QStringLiteral("Text"));
    ~TTextViewerForm() override;

    /// Shows the value's first page modally.
    void Execute(std::string value);
    /// Takes the value and shows its first page, without showing the window.
    void SetValue(std::string value);
    /// The page shown.
    QString Text() const;
    int PageCount() const;
    /// The page shown, from 0.
    int PageIndex() const;
    void ShowPage(int index);
    /// The whole value onto the clipboard.
    void CopyAll();

protected:
    QPlainTextEdit& Memo() { return *memo_; }

private:
    QWidget* CreatePageBar();

    std::unique_ptr<TTextPages> pages_;
    QPlainTextEdit* memo_ = nullptr;
    QWidget* pageBar_ = nullptr;
    QToolButton* prior_ = nullptr;
    QToolButton* next_ = nullptr;
    QSpinBox* page_ = nullptr;
    QLabel* pageCount_ = nullptr;
};

}  // namespace stilbrook
