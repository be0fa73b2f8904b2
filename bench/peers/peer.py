#!/usr/bin/python3
"""The Python script a user would write instead of Stilbrook: read a table of
the benchmark with pymssql, type each value as Stilbrook does, insert_many
1,000 documents at a time.

  peer.py SQL_PORT MONGO_PORT TABLE COLLECTION

Logs on as sa with the password in STILBROOK_MSSQL_PASSWORD to the Bench
database, writes into the bench database (the collection emptied first) and
prints the number of documents stored.
"""
import datetime
import decimal
import os
import sys

import bson
import pymongo
import pymssql

BATCH = 1000

# pymssql hands datetime2 over through DB-Library's datetime, which keeps only
# 1/300 s, so the column comes as text and keeps its milliseconds.
QUERY = ("SELECT id, qty, units, name, city, price, ratio, active, "
         "CONVERT(varchar(27), created, 121) AS created, day, guid, note FROM dbo.[{}]")


def as_is(value):
    return value


def bigint(value):
    """Every integer column is a 64-bit integer, whatever its value."""
    return None if value is None else bson.int64.Int64(value)


def decimal_auto(value):
    """A double when the double is the very number, otherwise Decimal128."""
    if value is None:
        return None
    number = float(value)
    return number if decimal.Decimal(repr(number)) == value else bson.Decimal128(value)


def datetime2(value):
    return None if value is None else datetime.datetime.fromisoformat(value)


def date(value):
    return None if value is None else datetime.datetime(value.year, value.month, value.day)


TYPING = [bigint, bigint, bigint, as_is, as_is, decimal_auto, as_is, as_is, datetime2, date, as_is, as_is]


def main():
    sql_port, mongo_port, table, collection_name = sys.argv[1:5]
    source = pymssql.connect(server="127.0.0.1", port=sql_port, user="sa",
                             password=os.environ["STILBROOK_MSSQL_PASSWORD"], database="Bench")
    target = pymongo.MongoClient("127.0.0.1", int(mongo_port), uuidRepresentation="standard")
    collection = target.bench[collection_name]
    collection.drop()
    cursor = source.cursor()
    cursor.execute(QUERY.format(table))
    names = [column[0] for column in cursor.description]
    columns = list(zip(names, TYPING))
    while True:
        rows = cursor.fetchmany(BATCH)
        if not rows:
            break
        collection.insert_many([{name: convert(value) for (name, convert), value in zip(columns, row)}
                                for row in rows])
    source.close()
    print(collection.count_documents({}))


if __name__ == "__main__":
    main()
