-- Sdelka: the program's own objects in an enterprise database.
--
-- Creates what this version of the program adds to the enterprise's database:
-- its own tables in accounts_dep, the rights of the program's login role sys
-- on them, and the indexes of indexes.sql.  Every statement is idempotent:
-- running the file again changes nothing.  Nothing here touches the
-- enterprise's own tables beyond adding indexes to them.
--
-- The usual way is the program's own command, which runs this file in one
-- transaction and records the schema version it brought the database to:
--   sdelka db upgrade --db <database> --server <server>
-- By hand, as the owner of the schemas, in one transaction (the version is
-- then not recorded, and `sdelka db check` says so):
--   psql -1 -v ON_ERROR_STOP=1 -d <database> -f upgrade.sql
--
-- All of it runs in one transaction, so an index is built with a plain
-- CREATE INDEX, which holds off writes to its table while it is built: run
-- it when the shop is not entering data, or create the indexes of
-- indexes.sql beforehand with CREATE INDEX CONCURRENTLY under the same names.

-- The schema version each run of `sdelka db upgrade` brought the database
-- to, when and by which database user; the current version is the highest.
CREATE TABLE IF NOT EXISTS accounts_dep.sdelka_schema (
  id         integer     GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  version    integer     NOT NULL,
  applied_at timestamptz NOT NULL DEFAULT now(),
  applied_by text        NOT NULL DEFAULT current_user
);

-- The program reads the version; only an upgrade writes it.
GRANT SELECT ON accounts_dep.sdelka_schema TO sys;

-- Closing a month.  Every close and every reopening is a row of its own, so
-- the latest row of a month says whether it is closed; a reopening carries
-- its reason.  Who: the program's login role, the database user, the
-- operating system's user and the workstation's host name.
CREATE TABLE IF NOT EXISTS accounts_dep.sdelka_month_close (
  id       integer     GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  year     integer     NOT NULL,
  month    integer     NOT NULL CHECK (month BETWEEN 1 AND 12),
  closed   boolean     NOT NULL,
  at       timestamptz NOT NULL DEFAULT now(),
  app_role text        NOT NULL DEFAULT '',
  db_user  text        NOT NULL DEFAULT session_user,
  os_user  text        NOT NULL DEFAULT '',
  host     text        NOT NULL DEFAULT '',
  reason   text        NOT NULL DEFAULT '',
  CHECK (closed OR btrim(reason) <> '')
);
CREATE INDEX IF NOT EXISTS sdelka_month_close_month_idx
  ON accounts_dep.sdelka_month_close (year, month, id);

-- What a close saw: per worker and kind (0 piecework, 7777 household works,
-- 7778 average piecework) the month's money and hours, and of the piecework
-- the positions not accepted yet and their money.
CREATE TABLE IF NOT EXISTS accounts_dep.sdelka_month_snapshot (
  close_id         integer       NOT NULL REFERENCES accounts_dep.sdelka_month_close (id),
  w_id             integer       NOT NULL,
  kind             integer       NOT NULL,
  money            numeric(14,2) NOT NULL,
  hours            numeric       NOT NULL,
  unaccepted_count integer       NOT NULL DEFAULT 0,
  unaccepted_money numeric(14,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (close_id, w_id, kind)
);

-- Whether a month is closed, asked by every write of the month's positions,
-- entries and hours ledger inside its own transaction.  It first takes the
-- month's lock shared (the key of the program's hours ledger for that
-- month): a close takes it exclusively, so it waits for every write in
-- flight, and a write that asks while a close runs waits for it and then
-- sees it.  VOLATILE, so the answer is read after the lock is held.
CREATE OR REPLACE FUNCTION accounts_dep.sdelka_month_closed(p_year integer, p_month integer)
  RETURNS boolean LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  PERFORM pg_advisory_xact_lock_shared(24964497408 + p_year * 100 + p_month);
  RETURN coalesce((SELECT c.closed FROM accounts_dep.sdelka_month_close c
                    WHERE c.year = p_year AND c.month = p_month
                    ORDER BY c.id DESC LIMIT 1), false);
END
$$;

GRANT SELECT, INSERT ON accounts_dep.sdelka_month_close, accounts_dep.sdelka_month_snapshot TO sys;
GRANT EXECUTE ON FUNCTION accounts_dep.sdelka_month_closed(integer, integer) TO sys;

\ir indexes.sql
