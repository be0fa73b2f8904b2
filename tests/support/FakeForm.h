#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/ButtonControl.h"
#include "controls/CheckControl.h"
#include "controls/CheckListControl.h"
#include "controls/ComboControl.h"
#include "controls/FormControls.h"
#include "controls/GridControl.h"
#include "controls/LabelControl.h"
#include "controls/ProgressBarControl.h"
#include "controls/RadioGroupControl.h"
#include "controls/SpinControl.h"
#include "controls/TextControl.h"

namespace stilbrook::test {

/// In-memory controls and forms: the wizard's views and controllers run on
/// them as on the desktop application's widgets. `User...` calls act as the
/// user would and raise the change events; plain setters do not.
template <class TBase>
class FakeControlOf : public TBase {
public:
    std::string ControlName;
    bool Visible = true;
    bool Enabled = true;
    int FocusCount = 0;

    std::string Name() const override { return ControlName; }
    void SetVisible(bool visible) override { Visible = visible; }
    bool IsVisible() const override { return Visible; }
    void SetEnabled(bool enabled) override { Enabled = enabled; }
    bool IsEnabled() const override { return Enabled; }
    void SetFocus() override { ++FocusCount; }
};

class FakeLabel : public FakeControlOf<TLabelControl> {
public:
    std::string Value, Hint;
    std::string Text() const override { return Value; }
    void SetText(const std::string& text) override { Value = text; }
    TLabelColor Color = TLabelColor::Normal;
    void SetHint(const std::string& hint) override { Hint = hint; }
    void SetColor(TLabelColor color) override { Color = color; }
};

class FakeCombo : public FakeControlOf<TComboControl> {
public:
    std::vector<std::string> List;
    int Index = -1;
    std::string Typed;
    bool Editable = false;

    std::vector<std::string> Items() const override { return List; }
    void SetItems(const std::vector<std::string>& items) override {
        List = items;
        Index = -1;
        if (!Editable) Typed.clear();
    }
    int ItemIndex() const override { return Index; }
    void SetItemIndex(int index) override {
        Index = index >= 0 && index < static_cast<int>(List.size()) ? index : -1;
        Typed = Index >= 0 ? List[Index] : (Editable ? Typed : std::string());
    }
    std::string Text() const override { return Typed; }
    void SetText(const std::string& text) override {
        Index = IndexOf(text);
        Typed = Editable || Index >= 0 ? text : std::string();
    }
    void UserSelect(const std::string& text) {
        SetText(text);
        UserChanged();
    }
    void UserDropDown() { UserDroppedDown(); }
};

class FakeCheck : public FakeControlOf<TCheckControl> {
public:
    bool Value = false;
    bool Checked() const override { return Value; }
    void SetChecked(bool checked) override { Value = checked; }
    void UserClick() {
        Value = !Value;
        UserChanged();
    }
};

class FakeCheckList : public FakeControlOf<TCheckListControl> {
public:
    std::vector<std::string> List;
    std::vector<bool> Ticks;
    std::vector<std::string> Items() const override { return List; }
    void SetItems(const std::vector<std::string>& items) override {
        List = items;
        Ticks.assign(items.size(), false);
    }
    bool Checked(int index) const override { return Ticks.at(index); }
    void SetChecked(int index, bool checked) override { Ticks.at(index) = checked; }
    /// The items ticked, in list order.
    std::vector<std::string> Ticked() const {
        std::vector<std::string> ticked;
        for (std::size_t i = 0; i < List.size(); ++i) {
            if (Ticks[i]) ticked.push_back(List[i]);
        }
        return ticked;
    }
    void UserTick(const std::string& item, bool checked) {
        for (std::size_t i = 0; i < List.size(); ++i) {
            if (List[i] == item) Ticks[i] = checked;
        }
        UserChanged();
    }
};

/// A control that only holds others (a group box): it shows or hides them.
using FakePanel = FakeControlOf<TControl>;

class FakeText : public FakeControlOf<TTextControl> {
public:
    std::string Value;
    bool ReadOnly = false;
    std::string Text() const override { return Value; }
    void SetText(const std::string& text) override { Value = text; }
    void AppendLine(const std::string& line) override { Value += (Value.empty() ? "" : "\n") + line; }
    void SetReadOnly(bool readOnly) override { ReadOnly = readOnly; }
    void UserType(const std::string& text) {
        Value = text;
        UserChanged();
    }
};

class FakeSpin : public FakeControlOf<TSpinControl> {
public:
    std::int64_t Number = 0;
    std::int64_t Value() const override { return Number; }
    void SetValue(std::int64_t value) override { Number = value < 0 ? 0 : value; }
    void UserSet(std::int64_t value) {
        SetValue(value);
        UserChanged();
    }
};

class FakeButton : public FakeControlOf<TButtonControl> {
public:
    std::string Text;
    std::string Caption() const override { return Text; }
    void SetCaption(const std::string& caption) override { Text = caption; }
    void Click() { UserChanged(); }
};

class FakeProgressBar : public FakeControlOf<TProgressBarControl> {
public:
    std::int64_t Max = 100, Position = 0;
    std::int64_t Maximum() const override { return Max; }
    void SetMaximum(std::int64_t maximum) override { Max = maximum; }
    void SetPosition(std::int64_t position) override { Position = position; }
};

class FakeGrid : public FakeControlOf<TGridControl> {
public:
    std::vector<std::string> Headers;
    std::vector<TColumnKind> Kinds;
    std::map<int, std::vector<std::string>> Choices;
    std::vector<bool> ColumnShown;
    std::vector<int> Widths;
    std::vector<std::vector<std::string>> Cells;  ///< [row][column]
    int Current = -1;

    void SetColumns(const std::vector<std::string>& headers) override {
        Headers = headers;
        Kinds.assign(headers.size(), TColumnKind::Text);
        ColumnShown.assign(headers.size(), true);
        Widths.assign(headers.size(), 64);
        for (auto& row : Cells) row.resize(headers.size());
    }
    int ColumnCount() const override { return static_cast<int>(Headers.size()); }
    void SetColumnKind(int column, TColumnKind kind) override { Kinds.at(column) = kind; }
    void SetColumnItems(int column, const std::vector<std::string>& items) override { Choices[column] = items; }
    std::vector<std::string> ColumnItems(int column) const override {
        auto found = Choices.find(column);
        return found == Choices.end() ? std::vector<std::string>() : found->second;
    }
    void SetColumnVisible(int column, bool visible) override { ColumnShown.at(column) = visible; }
    int ColumnWidth(int column) const override { return Widths.at(column); }
    void SetColumnWidth(int column, int pixels) override { Widths.at(column) = pixels; }
    /// Eight pixels a character, as a grid's font might have.
    int TextWidth(const std::string& text) const override { return 8 * static_cast<int>(text.size()); }
    int RowCount() const override { return static_cast<int>(Cells.size()); }
    void SetRowCount(int rows) override { Cells.resize(rows, std::vector<std::string>(Headers.size())); }
    std::string Cell(int column, int row) const override { return Cells.at(row).at(column); }
    void SetCell(int column, int row, const std::string& text) override { Cells.at(row).at(column) = text; }
    bool Checked(int column, int row) const override { return Cell(column, row) == "1"; }
    void SetChecked(int column, int row, bool checked) override { SetCell(column, row, checked ? "1" : "0"); }
    void SelectRow(int row) override { Current = row; }
    int CurrentRow() const override { return Current; }

    void UserSetCell(int column, int row, const std::string& text) {
        SetCell(column, row, text);
        UserEditedCell(column, row);
    }
    /// The cells of one column, top to bottom.
    std::vector<std::string> Column(int column) const {
        std::vector<std::string> values;
        for (const auto& row : Cells) values.push_back(row.at(column));
        return values;
    }
};

class FakeRadioGroup : public FakeControlOf<TRadioGroupControl> {
public:
    std::vector<std::string> List;
    int Index = -1;
    std::vector<std::string> Items() const override { return List; }
    int ItemIndex() const override { return Index; }
    void SetItemIndex(int index) override { Index = index; }
    void UserSelect(const std::string& item) {
        for (std::size_t i = 0; i < List.size(); ++i) {
            if (List[i] == item) Index = static_cast<int>(i);
        }
        UserChanged();
    }
};

/// A form holding whatever controls a test adds, and the messages it showed.
class FakeForm : public TFormControls {
public:
    explicit FakeForm(std::string name = "FakeForm") : name_(std::move(name)) {}

    std::vector<std::string> Messages;

    template <class T>
    T& Add(const std::string& name) {
        auto control = std::make_unique<T>();
        control->ControlName = name;
        T& added = *control;
        controls_[name] = std::move(control);
        return added;
    }
    template <class T>
    T& Get(const std::string& name) {
        return dynamic_cast<T&>(*controls_.at(name));
    }

    std::string FormName() const override { return name_; }
    TControl* FindControl(const std::string& name) override {
        auto found = controls_.find(name);
        return found == controls_.end() ? nullptr : found->second.get();
    }
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    std::string Caption;
    void SetCaption(const std::string& caption) override { Caption = caption; }
    /// The questions asked, and the answer every one of them gets.
    std::vector<std::string> Questions;
    bool ConfirmAnswer = true;
    bool Confirm(const std::string& question) override {
        Questions.push_back(question);
        return ConfirmAnswer;
    }
    bool Busy = false;
    int BusyCount = 0;
    void SetBusy(bool busy) override {
        Busy = busy;
        if (busy) ++BusyCount;
    }

private:
    std::string name_;
    std::map<std::string, std::unique_ptr<TControl>> controls_;
};

}  // namespace stilbrook::test
