#!/usr/bin/python3
"""Checks the documents of an embedding run of bench/embed_run.sh: orders
with their lines[] and customer{}.

  embedded_documents.py MONGO_PORT COLLECTION ORDERS [LINES]

In the bench database, COLLECTION must hold one document for each of the
orders 1..ORDERS, each with a `lines` array whose elements have line_no 1, 2,
3, ... in that order and a `customer` sub-document; with LINES given, the
arrays must hold LINES elements in all. The documents of the first 10,000
orders must also equal, field for field (leaving out _id, in any field order),
those that the flat copy's collections give: the `orders` document, its
`order_items` documents as `lines` (in line order, without their reference
to the order) and its `customers` document as `customer` (keeping its own
key), as Stilbrook's README says embedded tables take their columns.

Prints "embedded N documents, L lines" and exits 0; prints "no lines" and
exits 3 when the documents have no `lines` field at all (a build that does
not embed); names the first difference and exits 1 otherwise.
"""
import sys

import pymongo

COMPARED = 10000


def without(document, *names):
    return {key: value for key, value in document.items() if key not in names}


def check_shape(collection, orders, lines):
    """Every document's lines and customer; returns (error or None, lines in all)."""
    seen = set()
    total = 0
    documents = collection.find({}, {"_id": 0, "order_id": 1, "lines.line_no": 1, "customer.name": 1},
                                batch_size=10000)
    for document in documents:
        order_id = document.get("order_id")
        if not isinstance(document.get("lines"), list):
            return f"order {order_id} has no lines array: {document.get('lines')!r}", total
        numbers = [line.get("line_no") for line in document["lines"]]
        if numbers != list(range(1, len(numbers) + 1)):
            return f"order {order_id} has the lines {numbers}, not 1, 2, 3, ... in order", total
        if not isinstance(document.get("customer"), dict) or "name" not in document["customer"]:
            return f"order {order_id} has no customer: {document.get('customer')!r}", total
        if order_id in seen or not isinstance(order_id, int) or not 1 <= order_id <= orders:
            return f"order_id {order_id!r} is not one of 1..{orders} once", total
        seen.add(order_id)
        total += len(numbers)
    if len(seen) != orders:
        return f"{len(seen)} documents, not {orders}", total
    if lines is not None and total != lines:
        return f"{total} lines in all, not {lines}", total
    return None, total


def check_against_flat(database, name, compared):
    """The first orders as the flat collections give them; returns an error or None."""
    first = {"order_id": {"$lte": compared}}
    lines = {}
    for item in database.order_items.find(first, {"_id": 0}):
        lines.setdefault(item["order_id"], []).append(without(item, "order_id"))
    orders = list(database.orders.find(first, {"_id": 0}))
    wanted = {order["customer_id"] for order in orders}
    customers = {customer["customer_id"]: customer
                 for customer in database.customers.find({"customer_id": {"$in": sorted(wanted)}}, {"_id": 0})}
    embedded = {document["order_id"]: document for document in database[name].find(first, {"_id": 0})}
    if len(orders) != compared or len(embedded) != compared:
        return f"{len(orders)} flat orders and {len(embedded)} of {name} below order {compared + 1}, not {compared}"
    for order in orders:
        expected = dict(order)
        expected["lines"] = sorted(lines.get(order["order_id"], []), key=lambda line: line["line_no"])
        expected["customer"] = customers.get(order["customer_id"])
        got = embedded[order["order_id"]]
        if got != expected:
            return f"order {order['order_id']} differs:\n  {name}: {got}\n  flat: {expected}"
    return None


def main():
    port, name, orders = sys.argv[1], sys.argv[2], int(sys.argv[3])
    lines = int(sys.argv[4]) if len(sys.argv) > 4 else None
    database = pymongo.MongoClient("127.0.0.1", int(port)).bench
    if database[name].count_documents({"lines": {"$exists": True}}) == 0:
        print("no lines")
        return 3
    error, total = check_shape(database[name], orders, lines)
    if error:
        print(f"{name}: {error}")
        return 1
    error = check_against_flat(database, name, min(orders, COMPARED))
    if error:
        print(error)
        return 1
    print(f"embedded {orders} documents, {total} lines")
    return 0


if __name__ == "__main__":
    sys.exit(main())
