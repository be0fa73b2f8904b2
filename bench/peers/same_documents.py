#!/usr/bin/python3
"""Checks that two collections of the bench database hold the same documents,
byte for byte in BSON (so with the same types), leaving out _id, in the order
they were stored.

  same_documents.py MONGO_PORT COLLECTION OTHER

Prints "same N" and exits 0, or names the first difference and exits 1.
"""
import sys

import pymongo
from bson.codec_options import CodecOptions
from bson.raw_bson import RawBSONDocument


def main():
    port, name, other_name = sys.argv[1:4]
    database = pymongo.MongoClient("127.0.0.1", int(port)).get_database(
        "bench", codec_options=CodecOptions(document_class=RawBSONDocument))
    documents = database[name].find({}, {"_id": 0}, batch_size=10000)
    others = database[other_name].find({}, {"_id": 0}, batch_size=10000)
    count = 0
    for document, other in zip(documents, others):
        if document.raw != other.raw:
            print(f"document {count + 1} differs:\n  {name}: {dict(document)}\n  {other_name}: {dict(other)}")
            return 1
        count += 1
    left = database[name].count_documents({}) - count, database[other_name].count_documents({}) - count
    if left != (0, 0):
        print(f"{name} and {other_name} hold different numbers of documents")
        return 1
    print(f"same {count}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
