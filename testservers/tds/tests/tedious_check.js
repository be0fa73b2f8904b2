// Runs one group of checks against tds-test-server through the tedious driver.
// usage: node tedious_check.js PORT USER PASSWORD types|batch|badlogin
// Prints "<mode> ok" and exits 0 when every check passed; otherwise prints
// what differed and exits 1.
'use strict';
const { Connection, Request, TYPES } = require('tedious');

const [port, userName, password, mode] = process.argv.slice(2);
const failures = [];

function check(what, actual, expected) {
  const same = typeof expected === 'function' ? expected(actual) : actual === expected;
  if (!same) failures.push(`${what}: got ${JSON.stringify(actual)}, expected ${typeof expected === 'function' ? expected.toString() : JSON.stringify(expected)}`);
}

function connect(pw, packetSize = 4096) {
  return new Promise((resolve, reject) => {
    const c = new Connection({
      server: '127.0.0.1',
      authentication: { type: 'default', options: { userName, password: pw } },
      options: { port: Number(port), encrypt: false, trustServerCertificate: true, tdsVersion: '7_4',
                 database: 'master', useUTC: true, connectTimeout: 10000, requestTimeout: 20000, packetSize },
    });
    c.connect((err) => (err ? reject(err) : resolve(c)));
  });
}

// Runs a batch; resolves with its result sets (columns and rows) or rejects with the server's error.
function run(conn, sql) {
  return new Promise((resolve, reject) => {
    const sets = [];
    const req = new Request(sql, (err) => (err ? reject(err) : resolve(sets)));
    req.on('columnMetadata', (cols) => sets.push({ columns: cols, rows: [] }));
    req.on('row', (cols) => sets[sets.length - 1].rows.push(cols.map((c) => c.value)));
    conn.execSqlBatch(req);
  });
}

const near = (expected) => (v) => typeof v === 'number' && Math.abs(v - expected) <= Math.abs(expected) * 1e-14;
const iso = (expected) => (v) => v instanceof Date && v.toISOString() === expected;
const hex = (expected) => (v) => Buffer.isBuffer(v) && v.toString('hex').toUpperCase() === expected;

const longAscii = 'x'.repeat(9000);
const longUnicode = '\u00e9'.repeat(5000);
const longBinary = 'AB'.repeat(10000);

// column, type, literal, expected (value or predicate)
const types = [
  ['c_bit', 'bit', '1', true],
  ['c_tinyint', 'tinyint', '255', 255],
  ['c_smallint', 'smallint', '-32768', -32768],
  ['c_int', 'int', '2147483647', 2147483647],
  ['c_bigint', 'bigint', '-9223372036854775808', '-9223372036854775808'],
  ['c_decimal', 'decimal(38,10)', '12345.6789012345', near(12345.6789012345)],
  ['c_numeric', 'numeric(10,3)', '-0.001', near(-0.001)],
  ['c_money', 'money', '922337203685477.5807', near(922337203685477.5807)],
  ['c_smallmoney', 'smallmoney', '-214748.3648', near(-214748.3648)],
  ['c_float', 'float', '3.25', 3.25],
  ['c_real', 'real', '0.5', 0.5],
  ['c_date', 'date', "'9999-12-31'", iso('9999-12-31T00:00:00.000Z')],
  ['c_time', 'time(7)', "'23:59:59.125'", iso('1970-01-01T23:59:59.125Z')],
  ['c_datetime', 'datetime', "'2024-02-29 13:14:15.997'", iso('2024-02-29T13:14:15.997Z')],
  ['c_datetime2', 'datetime2(7)', "'0001-01-01 00:00:00'", iso('0001-01-01T00:00:00.000Z')],
  ['c_smalldatetime', 'smalldatetime', "'2079-06-06 23:59'", iso('2079-06-06T23:59:00.000Z')],
  ['c_dto', 'datetimeoffset(7)', "'2001-02-03 04:05:06.5 -08:30'", iso('2001-02-03T12:35:06.500Z')],
  ['c_char', 'char(5)', "'ab'", 'ab   '],
  ['c_varchar', 'varchar(20)', "'Caf\u00e9'", 'Caf\u00e9'],
  ['c_varcharmax', 'varchar(max)', `'${longAscii}'`, longAscii],
  ['c_nchar', 'nchar(5)', "N'Zo\u00eb'", 'Zo\u00eb  '],
  ['c_nvarchar', 'nvarchar(20)', "N'\u65e5\u672c \ud83d\ude00'", '\u65e5\u672c \ud83d\ude00'],
  ['c_nvarcharmax', 'nvarchar(max)', `N'${longUnicode}'`, longUnicode],
  ['c_text', 'text', "'some text'", 'some text'],
  ['c_ntext', 'ntext', "N'\u00f1text'", '\u00f1text'],
  ['c_binary', 'binary(4)', '0x010203', hex('01020300')],
  ['c_varbinary', 'varbinary(10)', '0xDEADBEEF', hex('DEADBEEF')],
  ['c_varbinarymax', 'varbinary(max)', `0x${longBinary}`, hex(longBinary)],
  ['c_image', 'image', '0x0A0B', hex('0A0B')],
  ['c_guid', 'uniqueidentifier', "'6F9619FF-8B86-D011-B42D-00C04FC964FF'", '6F9619FF-8B86-D011-B42D-00C04FC964FF'],
  ['c_xml', 'xml', "N'<a b=\"1\">x</a>'", '<a b="1">x</a>'],
  ['c_variant', 'sql_variant', '42', 42],
];

async function checkTypes(conn) {
  await run(conn, `CREATE TABLE dbo.T (id int PRIMARY KEY, ${types.map(([c, t]) => `${c} ${t}`).join(', ')})`);
  await run(conn, `INSERT INTO dbo.T (id, ${types.map(([c]) => c).join(', ')}) VALUES (1, ${types.map(([, , l]) => l).join(', ')})`);
  await run(conn, 'INSERT INTO dbo.T (id) VALUES (2)');
  const [set] = await run(conn, `SELECT ${types.map(([c]) => c).join(', ')} FROM dbo.T ORDER BY id`);
  check('row count', set.rows.length, 2);
  types.forEach(([column, type, , expected], i) => {
    check(`${column} name`, set.columns[i].colName, column);
    check(`${column} (${type}) value`, set.rows[0][i], expected);
    check(`${column} (${type}) null`, set.rows[1][i], null);
  });
}

// execSql sends an RPC (sp_executesql) with named, typed parameters.
function runWithParameters(conn, sql, parameters) {
  return new Promise((resolve, reject) => {
    const rows = [];
    const req = new Request(sql, (err) => (err ? reject(err) : resolve(rows)));
    for (const [name, type, value] of parameters) req.addParameter(name, type, value);
    req.on('row', (cols) => rows.push(cols.map((c) => c.value)));
    conn.execSql(req);
  });
}

async function expectError(conn, sql, number) {
  try {
    await run(conn, sql);
    failures.push(`${sql}: no error`);
  } catch (e) {
    check(`${sql} error number`, e.number, number);
  }
}

async function checkBatch(conn) {
  const sets = await run(conn, "SELECT 1 AS a; SELECT N'x' AS b, 2.5 AS c UNION ALL SELECT N'y', 3.5");
  check('result sets', sets.length, 2);
  check('first set', JSON.stringify(sets[0].rows), '[[1]]');
  check('second set', JSON.stringify(sets[1].rows), '[["x",2.5],["y",3.5]]');
  await run(conn, 'CREATE TABLE dbo.Orders (Id int IDENTITY(1,1) CONSTRAINT PK_Orders PRIMARY KEY, Customer nvarchar(40) NOT NULL)');
  await run(conn, "INSERT INTO dbo.Orders (Customer) VALUES (N'Ann'); INSERT INTO dbo.Orders (Customer) VALUES (N'Bob')");
  const [ids] = await run(conn, 'SELECT TOP 1 Id, Customer FROM dbo.Orders ORDER BY Id DESC');
  check('top 1', JSON.stringify(ids.rows), '[[2,"Bob"]]');
  const long = 'y'.repeat(3000);
  const [echo] = await run(conn, `SELECT N'${long}' AS a, LEN(N'${long}') AS n`);
  check('long value over small packets', echo.rows[0][0] === long && echo.rows[0][1] === 3000, true);
  const found = await runWithParameters(conn, 'SELECT Id, Customer FROM dbo.Orders WHERE Id >= @min AND Customer <> @skip',
    [['min', TYPES.Int, 1], ['skip', TYPES.NVarChar, 'Ann']]);
  check('parameterised query', JSON.stringify(found), '[[2,"Bob"]]');
  await runWithParameters(conn, 'INSERT INTO dbo.Orders (Customer) VALUES (@name)', [['name', TYPES.NVarChar, 'Z\u00fcrich']]);
  const [added] = await run(conn, 'SELECT Customer FROM dbo.Orders WHERE Id = 3');
  check('parameterised insert', JSON.stringify(added.rows), '[["Z\u00fcrich"]]');
  await expectError(conn, 'SELECT * FROM dbo.Missing', 208);
  await expectError(conn, 'SELECT Nope FROM dbo.Orders', 207);
  await expectError(conn, 'SELECT FROM WHERE', 102);
  await expectError(conn, 'CREATE TABLE dbo.Orders (x int)', 2714);
  const [columns] = await run(conn, "SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, IS_NULLABLE " +
    "FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'Orders' ORDER BY ORDINAL_POSITION");
  check('columns', JSON.stringify(columns.rows), '[["Id","int",null,"NO"],["Customer","nvarchar",40,"NO"]]');
  const [keys] = await run(conn, 'SELECT i.name, i.is_primary_key, c.name, c.is_identity FROM sys.indexes i ' +
    'JOIN sys.index_columns ic ON ic.object_id = i.object_id AND ic.index_id = i.index_id ' +
    'JOIN sys.columns c ON c.object_id = ic.object_id AND c.column_id = ic.column_id ' +
    "WHERE i.object_id = OBJECT_ID('dbo.Orders')");
  check('primary key', JSON.stringify(keys.rows), '[["PK_Orders",true,"Id",true]]');
}

async function checkBadLogin() {
  try {
    const c = await connect('wrong password');
    c.close();
    failures.push('login with a wrong password was accepted');
  } catch (e) {
    check('login error', e.message, (m) => /Login failed for user 'tester'\./.test(m));
  }
}

async function main() {
  if (mode === 'badlogin') {
    await checkBadLogin();
  } else {
    // The batch checks run with the smallest packet size, so long requests and
    // replies are cut into many packets.
    const conn = await connect(password, mode === 'batch' ? 512 : 4096);
    try {
      await (mode === 'types' ? checkTypes(conn) : checkBatch(conn));
    } finally {
      conn.close();
    }
  }
  if (failures.length) {
    console.log(failures.join('\n'));
    process.exit(1);
  }
  console.log(`${mode} ok`);
}

main().catch((e) => {
  console.log(`${mode} failed: ${e.stack || e}`);
  process.exit(1);
});
