// The end-to-end peer of sepfmt-export in a database engine: DuckDB's COPY
// reads the bench table's CSV data file and writes it as CSV, with the
// columns typed as sepfmt-export types them (exact decimals, dates) and the
// bytes sepfmt-export writes: texts quoted, CR LF line ends, no header.
//
//   node bench/duckdb_copy.mjs MODULES DATA_FILE OUT_FILE [THREADS]
//
// MODULES is the node_modules folder that holds @duckdb/node-api
// (scripts/bench.sh installs it in build/bench/duckdb). Without THREADS
// DuckDB takes its default, one thread per core. Prints DuckDB's version and
// thread count on standard error. An OUT_FILE ending in .gz or .zst is
// written with (COMPRESSION gzip) or (COMPRESSION zstd), at DuckDB's own
// level.
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [modules, dataFile, outFile, threads] = process.argv.slice(2);
if (!outFile) {
  console.error('usage: node duckdb_copy.mjs MODULES DATA_FILE OUT_FILE [THREADS]');
  process.exit(2);
}
const api = join(modules, '@duckdb', 'node-api', 'lib', 'index.js');
const { DuckDBInstance } = await import(pathToFileURL(api).href);

// The bench table's columns (bench/synthetic_table.cpp), typed as the
// report file types them.
const columns = {
  name: 'VARCHAR',
  city: 'VARCHAR',
  product: 'VARCHAR',
  quantity: 'INTEGER',
  price: 'DECIMAL(18, 2)',
  amount: 'DECIMAL(18, 2)',
  date: 'DATE',
  code: 'VARCHAR',
};
const quoted = ['name', 'city', 'product'];
const compression = outFile.endsWith('.gz') ? 'gzip' : outFile.endsWith('.zst') ? 'zstd' : null;

const literal = (text) => `'${text.replaceAll("'", "''")}'`;
const columnTypes = Object.entries(columns)
  .map(([name, type]) => `${literal(name)}: ${literal(type)}`)
  .join(', ');

const instance = await DuckDBInstance.create(':memory:', threads ? { threads } : {});
const connection = await instance.connect();
const settings = await connection.runAndReadAll(
  "SELECT version() AS version, current_setting('threads') AS threads");
const [{ version, threads: used }] = settings.getRowObjects();
console.error(`duckdb ${version}, ${used} threads`);
await connection.run(
  `COPY (SELECT * FROM read_csv(${literal(dataFile)}, header = true, columns = {${columnTypes}})) ` +
    `TO ${literal(outFile)} (FORMAT csv, HEADER false, FORCE_QUOTE (${quoted.join(', ')}), ` +
    `NEW_LINE '\\r\\n'${compression ? `, COMPRESSION ${compression}` : ''})`);
connection.closeSync();
instance.closeSync();
