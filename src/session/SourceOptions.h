#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ItemSource.h"
#include "engine/PartColumnDataReaderAdapter.h"
#include "engine/TableStruct.h"
#include "session/DataConvertModel.h"

namespace stilbrook {

class TDataReader;

/// The common part of one source item: which columns are taken and in which
/// order, a sample of the source for the wizard, the reader and the table
/// structure. Column choices are kept both as positions and as names. It is
/// the item's source the engine runs.
class TSourceOptions : public TDataConvertModel, public TItemSource {
public:
    TSourceOptions();
    ~TSourceOptions() override;

    std::string SetType = "SetType1To1";
    std::string ItemName;
    std::string BadItemName;
    bool MapColumns = false;
    /// Zero-based positions (decimal text) of the selected columns, in output order.
    std::vector<std::string> SelectedIndexes;
    std::vector<std::string> SelectedNames;
    std::vector<std::string> AllColumns;
    std::vector<std::vector<std::string>> SampleRows;

    void SaveTo(TIniFile& ini, const std::string& section) override;
    void LoadFrom(const TIniFile& ini, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    /// Reads the column names and up to 10 sample rows from the source.
    void Refresh() override;
    std::string GetDescription() const override;

    virtual std::unique_ptr<TTableStruct> CreateTableStruct() const;
    /// The reader as the engine should see it: the reader itself when every
    /// column is taken in natural order, else a column window over it.
    TDataReader& DataReader() override;
    virtual void CreateReader() = 0;
    virtual void PrepareReader() = 0;
    virtual void PrepareSampleReader() { PrepareReader(); }
    virtual void FillTableStruct();
    virtual std::vector<std::string> GetSelectedColumnNames() const;
    /// Drops a selection that points beyond the sampled columns.
    virtual void CheckSelection();
    virtual bool CanSelectColumns() const { return true; }
    virtual void BeforeSample() {}
    virtual int IndexOfColumn(const std::string& name) const;
    virtual void ReloadTableStruct() { FillTableStruct(); }
    /// Whether the stored names choose the columns (false for a legacy
    /// list of names that are read as given).
    virtual bool SelectsByName() const { return true; }
    /// Told the item's target before each item: a source without a name of
    /// its own (a query) names its rejected-rows file after it.
    virtual void SetTargetName(const std::string& name) {}
    virtual std::string GetItemDescription() const = 0;
    virtual std::string GetItemName() const = 0;
    /// What the rows come from as an item of a FROM clause (the table, or
    /// the query as a derived table); empty when the source is neither.
    virtual std::string RowsFromSql() const { return {}; }
    /// The source as the marks of a nightly job name it: its database and
    /// table, or its database and statement.
    virtual std::string SourceIdentity() const { return GetItemDescription(); }
    /// The columns of the source's primary key in key order; none for a query.
    virtual std::vector<std::string> PrimaryKeyColumns() const { return {}; }
    /// Whether the source's rows are stored in the order of its primary key
    /// (a clustered primary key), so that reading them in it needs no sort.
    virtual bool PrimaryKeyClustered() const { return false; }
    /// Every column the rows come from, as name and server type ("int",
    /// "timestamp"), read by one statement that returns no row; none when
    /// the source is neither a table nor a query. Raises the server's error
    /// (a query that cannot stand as a derived table).
    std::vector<std::pair<std::string, std::string>> ColumnServerTypes() const;
    /// A SQL condition on the rows read, put there by the run (an incremental
    /// read) and never saved; empty reads every row.
    std::string RowFilter;
    /// The order the rows are read in (SQL of an ORDER BY), put there by the
    /// run for a load that keeps checkpoints, and never saved; empty reads
    /// them as the server gives them.
    std::string RowOrder;
    virtual void SetItemName(const std::string& name) = 0;

    /// Before each item of a run: sample, check and complete the selection,
    /// fill the table structure and prepare the reader.
    void PrepareConvert() override;
    std::size_t SelectedColumnCount() const override { return SelectedIndexes.size(); }
    std::size_t OriginColumnCount() const override { return AllColumns.size(); }
    /// Selects every column in natural order.
    void SelectAllColumns();
    /// Takes `names` as the selection, finding each by name among the
    /// source's columns; raises, naming the item and the columns, when the
    /// source lacks any of them.
    void SelectByNames(const std::vector<std::string>& names);
    bool IsAllColumnsInOrder() const;
    /// For N-to-1 items: forget the selection unless columns were mapped.
    void ResetSelection();

    TDataReader* Reader() const { return reader_; }
    /// The table structure, created on first use.
    TTableStruct& TableStruct() const;

protected:
    /// "\r\n" + heading, then "\r\n" + each line: a block of the description.
    static std::string LinesUnderHeading(const std::string& heading,
                                         const std::vector<std::string>& lines);
    /// The concrete source keeps the reader it created; this is a view on it.
    void SetReader(TDataReader* reader) { reader_ = reader; }
    /// The reader, created on first use.
    TDataReader& EnsureReader();

private:
    TDataReader* reader_ = nullptr;
    mutable std::unique_ptr<TTableStruct> tableStruct_;
    TPartColumnDataReaderAdapter columnAdapter_;
};

}  // namespace stilbrook
