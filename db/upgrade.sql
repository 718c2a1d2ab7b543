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

\ir indexes.sql
