// The Node.js script a user would write instead of Stilbrook: read a table of
// the benchmark with tedious, type each value as Stilbrook does, insertMany
// 1,000 documents at a time.
//
//   node peer.js SQL_PORT MONGO_PORT TABLE COLLECTION
//
// Logs on as sa with the password in STILBROOK_MSSQL_PASSWORD to the Bench
// database, writes into the bench database (the collection emptied first) and
// prints the number of documents stored. The drivers come from
// testservers/node (scripts/setup.sh installs them).
'use strict';
const path = require('path');
const modules = path.join(__dirname, '..', '..', 'testservers', 'node', 'node_modules');
const { Connection, Request } = require(path.join(modules, 'tedious'));
const { MongoClient, Long, Double, Decimal128, UUID } = require(path.join(modules, 'mongodb'));

const BATCH = 1000;

// Every integer column is a 64-bit integer (tedious gives a bigint as text),
// and a double column stays a double even when it holds a whole number.
const asIs = (v) => v;
const int64 = (v) => (v === null ? null : Long.fromNumber(v));
const typing = {
  id: int64,
  units: int64,
  qty: (v) => (v === null ? null : Long.fromString(v)),
  price: (v) => (v === null ? null : decimalAuto(v)),
  ratio: (v) => (v === null ? null : new Double(v)),
  guid: (v) => (v === null ? null : new UUID(v)),
};

// A double when the double is the very number (always so for the JS number
// tedious hands over), otherwise Decimal128.
function decimalAuto(number) {
  return Number.isFinite(number) ? new Double(number) : Decimal128.fromString(String(number));
}

function connect(port) {
  return new Promise((resolve, reject) => {
    const connection = new Connection({
      server: '127.0.0.1',
      authentication: { type: 'default', options: { userName: 'sa', password: process.env.STILBROOK_MSSQL_PASSWORD } },
      options: { port: Number(port), database: 'Bench', encrypt: false, trustServerCertificate: true,
                 tdsVersion: '7_4', useUTC: true, requestTimeout: 0 },
    });
    connection.connect((error) => (error ? reject(error) : resolve(connection)));
  });
}

async function main() {
  const [sqlPort, mongoPort, table, collectionName] = process.argv.slice(2);
  const source = await connect(sqlPort);
  const client = await MongoClient.connect(`mongodb://127.0.0.1:${mongoPort}/`);
  const collection = client.db('bench').collection(collectionName);
  await collection.drop().catch(() => {});

  let batch = [];
  let writing = Promise.resolve();
  await new Promise((resolve, reject) => {
    const request = new Request(`SELECT * FROM dbo.[${table}]`, (error) => (error ? reject(error) : resolve()));
    request.on('row', (columns) => {
      const document = {};
      for (const column of columns) {
        const name = column.metadata.colName;
        document[name] = (typing[name] || asIs)(column.value);
      }
      batch.push(document);
      if (batch.length === BATCH) {
        // Pause the stream while the batch is written, as a careful user would.
        const full = batch;
        batch = [];
        request.pause();
        writing = writing.then(() => collection.insertMany(full)).then(() => request.resume(), reject);
      }
    });
    source.execSql(request);
  });
  await writing;
  if (batch.length) await collection.insertMany(batch);
  source.close();
  console.log(await collection.countDocuments());
  await client.close();
}

main().catch((error) => {
  console.error(`peer.js: ${error.message}`);
  process.exit(1);
});
