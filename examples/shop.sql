-- A small shop: its regions, their cities and the orders placed there.
-- Loads into SQLite and into PostgreSQL alike:
--   sqlite3 shop.db < examples/shop.sql
--   psql --dbname shop --file examples/shop.sql
CREATE TABLE regions (
  id INTEGER PRIMARY KEY,
  name VARCHAR(40) NOT NULL
);

CREATE TABLE cities (
  id INTEGER PRIMARY KEY,
  region_id INTEGER NOT NULL REFERENCES regions (id),
  name VARCHAR(40) NOT NULL
);

CREATE TABLE orders (
  id INTEGER PRIMARY KEY,
  city_id INTEGER NOT NULL REFERENCES cities (id),
  ordered_on DATE NOT NULL,
  customer VARCHAR(60) NOT NULL,
  items SMALLINT NOT NULL,
  amount NUMERIC(10, 2) NOT NULL,
  paid BOOLEAN NOT NULL,
  note VARCHAR(200)
);

INSERT INTO regions VALUES (1, 'East'), (2, 'West'), (3, 'North');

INSERT INTO cities VALUES
  (1, 1, 'Boston'), (2, 1, 'New York'), (3, 2, 'Denver'), (4, 2, 'Seattle'),
  (5, 3, 'Minneapolis');

INSERT INTO orders VALUES
  (1, 1, '2024-01-05', 'Ada Lovelace', 3, 1234.50, TRUE, NULL),
  (2, 1, '2024-02-11', 'Alan Turing', 1, -20.00, TRUE, 'refund: "Gadget" came broken'),
  (3, 2, '2024-01-20', 'Grace Hopper', 10, 4115.00, FALSE, 'net 30'),
  (4, 2, '2024-03-02', 'O''Brien, Pat', 2, 19.99, TRUE, NULL),
  (5, 3, '2024-03-02', 'Edsger Dijkstra', 2, 0.75, TRUE, NULL),
  (6, 4, '2024-03-15', 'Barbara Liskov', 5, 2057.50, FALSE, 'two deliveries'),
  (7, 4, '2024-04-01', 'Donald Knuth', 12, 98.40, TRUE, NULL),
  (8, 4, '2024-04-03', 'Frances Allen', 1, 12345678.90, FALSE, 'the whole fleet'),
  (9, 5, '2024-05-17', 'Radia Perlman', 4, 310.00, TRUE, NULL);
