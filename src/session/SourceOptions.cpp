#include "session/SourceOptions.h"

#include <algorithm>

#include "engine/DataReader.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/TextUtil.h"
#include "sqlserver/DBDictionary.h"
#include "sqlserver/DBObjectFactory.h"

namespace stilbrook {

namespace {

constexpr int kSampleRowCount = 10;

std::vector<std::string> PositionsFromText(const std::string& value) {
    std::vector<std::string> indexes;
    for (const auto& position : Split(value, '|')) {
        long long number = 0;
        if (!TryParseInt64(position, number)) {
            throw EStilbrook("'" + position + "' is not a valid integer value");
        }
        indexes.push_back(std::to_string(number - 1));
    }
    return indexes;
}

std::string PositionsToText(const std::vector<std::string>& indexes) {
    std::vector<std::string> positions;
    for (const auto& index : indexes) {
        long long number = 0;
        TryParseInt64(index, number);
        positions.push_back(std::to_string(number + 1));
    }
    return Join(positions, "|");
}

}  // namespace

TSourceOptions::TSourceOptions() = default;

std::string TSourceOptions::LinesUnderHeading(const std::string& heading,
                                              const std::vector<std::string>& lines) {
    std::string text = "\r\n" + heading;
    for (const auto& line : lines) text += "\r\n" + line;
    return text;
}
TSourceOptions::~TSourceOptions() = default;

void TSourceOptions::SaveTo(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Columns", PositionsToText(SelectedIndexes));
    ini.WriteString(section, "SelectedColumnNames", Join(SelectedNames, "|"));
    ini.WriteBool(section, "MapColumns", MapColumns);
}

void TSourceOptions::LoadFrom(const TIniFile& ini, const std::string& section) {
    SelectedIndexes = PositionsFromText(ini.ReadString(section, "Columns", ""));
    SelectedNames = Split(ini.ReadString(section, "SelectedColumnNames", ""), '|');
    MapColumns = ini.ReadBool(section, "MapColumns", false);
}

bool TSourceOptions::Equals(const TDataConvertModel& other) const {
    const auto* that = dynamic_cast<const TSourceOptions*>(&other);
    return that != nullptr && Join(SelectedIndexes, "\n") == Join(that->SelectedIndexes, "\n") &&
           Join(SelectedNames, "\n") == Join(that->SelectedNames, "\n") &&
           MapColumns == that->MapColumns;
}

void TSourceOptions::Refresh() {
    AllColumns.clear();
    SampleRows.clear();
    TableStruct().Clear();
    PrepareSampleReader();
    TDataReader& reader = EnsureReader();
    reader.OpenFirst(kSampleRowCount);
    for (int i = 0; i < reader.GetColumnCount(); ++i) AllColumns.push_back(reader.GetColumnName(i));
    std::int64_t total = reader.GetTotalRows();
    std::int64_t wanted = total < 0 ? kSampleRowCount : std::min<std::int64_t>(total, kSampleRowCount);
    for (std::int64_t row = 0; row < wanted; ++row) {
        if (row > 0) reader.Next();
        if (!reader.HasNext()) break;
        std::vector<std::string> values;
        for (int i = 0; i < reader.GetColumnCount(); ++i) values.emplace_back(reader.GetValue(i));
        SampleRows.push_back(std::move(values));
    }
    reader.Close();
}

std::string TSourceOptions::GetDescription() const {
    return TDataConvertModel::GetDescription() + "\r\n" + "Source:" + GetItemDescription();
}

std::unique_ptr<TTableStruct> TSourceOptions::CreateTableStruct() const {
    return std::make_unique<TTableStruct>();
}

TTableStruct& TSourceOptions::TableStruct() const {
    if (!tableStruct_) tableStruct_ = CreateTableStruct();
    return *tableStruct_;
}

TDataReader& TSourceOptions::EnsureReader() {
    if (reader_ == nullptr) CreateReader();
    if (reader_ == nullptr) throw EStilbrook(ClassName() + " has no reader.");
    return *reader_;
}

TDataReader& TSourceOptions::DataReader() {
    TDataReader& reader = EnsureReader();
    if (IsAllColumnsInOrder()) return reader;
    SelectedIndexes.clear();
    for (const auto& name : SelectedNames) {
        SelectedIndexes.push_back(std::to_string(IndexOfColumn(name)));
    }
    return columnAdapter_.Wrap(reader, SelectedIndexes);
}

void TSourceOptions::FillTableStruct() { TableStruct().SetFields(SelectedNames); }

std::vector<std::string> TSourceOptions::GetSelectedColumnNames() const {
    std::vector<std::string> names;
    for (const auto& text : SelectedIndexes) {
        long long index = -1;
        if (!TryParseInt64(text, index) || index < 0 ||
            index >= static_cast<long long>(AllColumns.size())) {
            throw EListError("List index out of bounds (" + text + ")");
        }
        names.push_back(AllColumns[static_cast<std::size_t>(index)]);
    }
    return names;
}

void TSourceOptions::CheckSelection() {
    long long lastColumn = static_cast<long long>(AllColumns.size()) - 1;
    for (const auto& text : SelectedIndexes) {
        long long index = 0;
        if (TryParseInt64(text, index) && index > lastColumn) {
            SelectedIndexes.clear();
            return;
        }
    }
}

int TSourceOptions::IndexOfColumn(const std::string& name) const {
    auto found = std::find(AllColumns.begin(), AllColumns.end(), name);
    return found == AllColumns.end() ? -1 : static_cast<int>(found - AllColumns.begin());
}

void TSourceOptions::PrepareConvert() {
    BeforeSample();
    Refresh();
    // Columns are chosen by name: a table whose columns moved since the
    // session was saved still gives each field its own column.
    if (!SelectedNames.empty() && SelectsByName()) SelectByNames(SelectedNames);
    CheckSelection();
    if (SelectedIndexes.empty()) SelectAllColumns();
    FillTableStruct();
    PrepareReader();
}

void TSourceOptions::SelectAllColumns() {
    SelectedIndexes.clear();
    for (std::size_t i = 0; i < AllColumns.size(); ++i) SelectedIndexes.push_back(std::to_string(i));
    SelectedNames = AllColumns;
}

void TSourceOptions::SelectByNames(const std::vector<std::string>& names) {
    std::vector<std::string> indexes;
    std::vector<std::string> missing;
    for (const auto& name : names) {
        int index = IndexOfColumn(name);
        if (index < 0) missing.push_back(name);
        indexes.push_back(std::to_string(index));
    }
    if (!missing.empty()) {
        throw EStilbrook(GetItemName() + " has no column " + Join(missing, ", ") +
                         ", which the field map takes.");
    }
    SelectedIndexes = std::move(indexes);
    SelectedNames = names;
}

bool TSourceOptions::IsAllColumnsInOrder() const {
    if (CanSelectColumns() && !SelectedNames.empty()) {
        return Trim(Join(SelectedNames, "\n")) == Trim(Join(AllColumns, "\n"));
    }
    return SelectedIndexes.size() == AllColumns.size();
}

void TSourceOptions::ResetSelection() {
    if (MapColumns) return;
    SelectedIndexes.clear();
    SelectedNames.clear();
}

std::vector<std::pair<std::string, std::string>> TSourceOptions::ColumnServerTypes() const {
    const std::string rows = RowsFromSql();
    if (rows.empty()) return {};
    std::vector<std::pair<std::string, std::string>> columns;
    for (const auto& column : Services().Database().Dictionary().ReadColumnTypes("select top 0 * from " + rows)) {
        columns.emplace_back(column.Name, column.ServerType);
    }
    return columns;
}

}  // namespace stilbrook
