// Drives mongo-test-server with the Node.js MongoDB driver, an implementation
// independent of libmongoc. Usage: node driver-check.js PORT SCENARIO [USER PASSWORD]
// Exits 0 when every check passed; prints the failure otherwise.
'use strict';
const assert = require('node:assert/strict');
const { MongoClient, Long, Decimal128, Binary, Timestamp, ObjectId, Double, Int32, MinKey, MaxKey,
        BSONRegExp, Code, UUID, MongoServerError } = require('mongodb');

const [port, scenario, user, password] = process.argv.slice(2);

function uri(credentials, options = '') {
  const auth = credentials ? `${encodeURIComponent(credentials[0])}:${encodeURIComponent(credentials[1])}@` : '';
  return `mongodb://${auth}127.0.0.1:${port}/?directConnection=true&serverSelectionTimeoutMS=5000${options}`;
}

async function withClient(url, body) {
  const client = new MongoClient(url);
  try {
    await client.connect();
    return await body(client);
  } finally {
    await client.close();
  }
}

async function expectServerError(promise, code, what) {
  await assert.rejects(promise, (e) => {
    assert.equal(e.code, code, `${what}: ${e.message}`);
    return true;
  }, what);
}

async function manyDocuments(db) {
  const coll = db.collection('many');
  const total = 5000;
  for (let start = 0; start < total; start += 1000) {
    const batch = [];
    for (let i = start; i < start + 1000; i++) batch.push({ _id: i, name: `row ${i}`, even: i % 2 === 0 });
    const result = await coll.insertMany(batch);
    assert.equal(result.insertedCount, 1000);
  }
  let expected = 0;
  for await (const doc of coll.find({}, { batchSize: 300 })) {
    assert.equal(doc._id, expected++);
  }
  assert.equal(expected, total);
  const evens = await coll.find({ even: true, _id: { $lt: 100 } }).sort({ _id: -1 }).project({ name: 0 }).toArray();
  assert.equal(evens.length, 50);
  assert.deepEqual(evens[0], { _id: 98, even: true });
  assert.equal(await coll.countDocuments({ even: false }), 2500);
  assert.equal(await coll.estimatedDocumentCount(), total);
  assert.equal(await coll.countDocuments({ even: { $type: ['null', 'bool'] }, name: /^row 1\d$/ }), 10);
  const page = await coll.find({}).sort({ _id: 1 }).skip(10).limit(3).toArray();
  assert.deepEqual(page.map((d) => d._id), [10, 11, 12]);
}

async function duplicateKeys(db) {
  const coll = db.collection('dups');
  await coll.insertOne({ _id: 'a' });
  await expectServerError(coll.insertOne({ _id: 'a' }), 11000, 'duplicate _id');
  await assert.rejects(coll.insertMany([{ _id: 'b' }, { _id: 'a' }, { _id: 'c' }], { ordered: true }), (e) => {
    assert.equal(e.code, 11000);
    assert.equal(e.writeErrors[0].index, 1);
    assert.equal(e.result.insertedCount, 1);
    return true;
  });
  await assert.rejects(coll.insertMany([{ _id: 'a' }, { _id: 'd' }, { _id: 'b' }], { ordered: false }), (e) => {
    assert.deepEqual(e.writeErrors.map((w) => [w.index, w.code]), [[0, 11000], [2, 11000]]);
    return true;
  });
  assert.deepEqual((await coll.find().toArray()).map((d) => d._id), ['a', 'b', 'd']);

  const users = db.collection('users');
  assert.equal(await users.createIndex({ email: 1 }, { unique: true }), 'email_1');
  await users.insertOne({ email: 'x@y' });
  await expectServerError(users.insertOne({ email: 'x@y' }), 11000, 'unique index');
  await expectServerError(users.updateOne({ email: 'none' }, { $set: { email: 'x@y' } }, { upsert: true }), 11000,
    'unique index on upsert');
  const indexes = await users.indexes();
  assert.deepEqual(indexes.map((i) => [i.name, i.unique === true]), [['_id_', false], ['email_1', true]]);
}

async function updatesAndCatalog(client, db) {
  const coll = db.collection('edit');
  await coll.insertMany([{ _id: 1, n: 1, tag: 'x' }, { _id: 2, n: 2, tag: 'y' }, { _id: 3, n: 3, tag: 'y' }]);
  const many = await coll.updateMany({ tag: 'y' }, { $inc: { n: 10 } });
  assert.equal(many.modifiedCount, 2);
  const upsert = await coll.updateOne({ _id: 9 }, { $set: { n: 9 } }, { upsert: true });
  assert.equal(upsert.upsertedId, 9);
  await coll.replaceOne({ _id: 1 }, { replaced: true });
  assert.deepEqual(await coll.findOne({ _id: 1 }), { _id: 1, replaced: true });
  assert.equal((await coll.deleteMany({ n: { $gte: 10 } })).deletedCount, 2);
  assert.deepEqual(await coll.distinct('_id'), [1, 9]);
  const grouped = await db.collection('many').aggregate([
    { $match: { _id: { $lt: 10 } } }, { $group: { _id: '$even', count: { $sum: 1 } } }, { $sort: { _id: 1 } },
  ]).toArray();
  assert.deepEqual(grouped, [{ _id: false, count: 5 }, { _id: true, count: 5 }]);

  const names = (await db.listCollections({}, { nameOnly: true }).toArray()).map((c) => c.name).sort();
  assert.deepEqual(names, ['dups', 'edit', 'many', 'users']);
  assert.equal(await db.collection('edit').drop(), true);
  await expectServerError(db.command({ drop: 'edit' }), 26, 'drop of a missing collection');
  const dbs = (await client.db('admin').admin().listDatabases()).databases.map((d) => d.name);
  assert.ok(dbs.includes(db.databaseName), dbs.join(','));
}

async function bsonTypes(db) {
  const doc = {
    _id: new ObjectId(), double: new Double(1.5), int32: new Int32(-7), long: Long.fromString('9007199254740993'),
    decimal: Decimal128.fromString('12345.6789012345678901234567890123'), string: 'grüße €', bool: false,
    date: new Date(Date.UTC(1999, 11, 31, 23, 59, 59, 999)), nil: null, array: [1, 'two', { three: 3 }],
    nested: { a: { b: [true] } }, binary: new Binary(Buffer.from([0, 1, 255])), uuid: new UUID(),
    timestamp: new Timestamp({ t: 1700000000, i: 3 }), regex: new BSONRegExp('^a.b$', 'i'),
    code: new Code('function () { return 1; }'), min: new MinKey(), max: new MaxKey(),
  };
  const coll = db.collection('types');
  await coll.insertOne(doc);
  const back = await coll.findOne({ _id: doc._id }, { promoteValues: false, promoteLongs: false, bsonRegExp: true });
  assert.deepEqual(Object.keys(back), Object.keys(doc));
  for (const key of Object.keys(doc)) {
    const wanted = doc[key];
    const got = back[key];
    const same = (wanted === null) ? got === null
      : (typeof wanted?.equals === 'function') ? wanted.equals(got)
        : JSON.stringify(wanted) === JSON.stringify(got);
    assert.ok(same, `${key}: ${JSON.stringify(got)} != ${JSON.stringify(wanted)}`);
  }
}

async function crud() {
  await withClient(uri(), async (client) => {
    const db = client.db('nodecheck');
    await manyDocuments(db);
    await duplicateKeys(db);
    await updatesAndCatalog(client, db);
    await bsonTypes(db);
  });
}

async function auth() {
  for (const mechanism of ['', '&authMechanism=SCRAM-SHA-1', '&authMechanism=SCRAM-SHA-256']) {
    await withClient(uri([user, password], mechanism), async (client) => {
      const coll = client.db('secure').collection('node');
      await coll.insertOne({ mechanism });
      assert.ok(await coll.findOne({ mechanism }), mechanism);
    });
    const wrong = new MongoClient(uri([user, `${password}-wrong`], mechanism));
    await assert.rejects(wrong.connect(), (e) => {
      assert.ok(e instanceof MongoServerError, `${mechanism}: ${e}`);
      assert.equal(e.code, 18, `${mechanism}: ${e.message}`);
      return true;
    });
    await wrong.close();
  }
  await withClient(uri(), async (client) => {
    await expectServerError(client.db('secure').collection('node').insertOne({ sneaky: true }), 13, 'no login');
  });
  await withClient(uri([user, password]), async (client) => {
    assert.equal(await client.db('secure').collection('node').countDocuments({}), 3);
  });
}

const scenarios = { crud, auth };
if (!scenarios[scenario]) {
  console.error(`unknown scenario ${scenario}`);
  process.exit(2);
}
scenarios[scenario]().then(() => {
  console.log(`${scenario}: all checks passed`);
}, (error) => {
  console.error(error);
  process.exit(1);
});
