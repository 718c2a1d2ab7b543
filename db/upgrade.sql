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

-- The change history.  Every insert, change and deletion of a position, a
-- household or average-piecework entry, a norm, an operation, a product, a
-- worker, an operation type or a nomenclature group is a row here, written
-- by a trigger in the same transaction as the change, whichever program made
-- it.  Who: the program passes its login role, the operating system's user
-- and the host through the settings sdelka.role, sdelka.os_user and
-- sdelka.host, and the reason asked of the user through sdelka.reason (for
-- its transaction only); the database user is the session's.  A change
-- keeps only the columns it changed, before and after; an insert or a
-- deletion the whole row.  `changes` says it in words ("Кол-во: 60 → 40").
-- The hours ledger is derived and is not journalled row by row: each of its
-- rebuilds is one row ("rebuild").
CREATE TABLE IF NOT EXISTS accounts_dep.sdelka_journal (
  id         bigint      GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  at         timestamptz NOT NULL DEFAULT now(),
  app_role   text        NOT NULL DEFAULT '',
  db_user    text        NOT NULL DEFAULT session_user,
  os_user    text        NOT NULL DEFAULT '',
  host       text        NOT NULL DEFAULT '',
  reason     text        NOT NULL DEFAULT '',
  table_name text        NOT NULL,
  row_id     bigint,
  action     text        NOT NULL CHECK (action IN ('insert', 'update', 'delete', 'rebuild')),
  w_id       integer,
  day        date,
  before     jsonb,
  after      jsonb,
  changes    text        NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS sdelka_journal_row_idx
  ON accounts_dep.sdelka_journal (table_name, row_id);

-- One row of the journal, with who from the session's settings.  SECURITY
-- DEFINER: whoever may change a journalled table writes its record, and no
-- client may write the journal itself.  plpgsql, so the insert's plan is
-- kept for the session.
CREATE OR REPLACE FUNCTION accounts_dep.sdelka_journal_write(
    p_table text, p_row bigint, p_action text, p_worker integer, p_day date, p_before jsonb,
    p_after jsonb, p_changes text)
  RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  INSERT INTO accounts_dep.sdelka_journal (app_role, os_user, host, reason, table_name, row_id,
                                           action, w_id, day, before, after, changes)
  VALUES (coalesce(current_setting('sdelka.role', true), ''),
          coalesce(current_setting('sdelka.os_user', true), ''),
          coalesce(current_setting('sdelka.host', true), ''),
          coalesce(current_setting('sdelka.reason', true), ''),
          p_table, p_row, p_action, p_worker, p_day, p_before, p_after, coalesce(p_changes, ''));
END
$$;

-- The trigger of every journalled table.  The columns it names in words,
-- per table and in the order it names them, are pairs of (column, words)
-- below; the other columns are kept in before and after all the same.
CREATE OR REPLACE FUNCTION accounts_dep.sdelka_journal_row() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  old_row jsonb;
  new_row jsonb;
  whole   jsonb;
  shown   jsonb;
  labels  text[];
  words   text := '';
  k       text;
BEGIN
  IF TG_OP <> 'INSERT' THEN old_row := to_jsonb(OLD); END IF;
  IF TG_OP <> 'DELETE' THEN new_row := to_jsonb(NEW); END IF;
  whole := coalesce(new_row, old_row);
  IF TG_OP = 'UPDATE' THEN
    -- Only what changed; a change that changes nothing is not a change.
    SELECT jsonb_object_agg(c, old_row -> c), jsonb_object_agg(c, new_row -> c)
      INTO old_row, new_row
      FROM jsonb_object_keys(whole) AS c
     WHERE (old_row -> c) IS DISTINCT FROM (new_row -> c);
    IF old_row IS NULL THEN
      RETURN NULL;
    END IF;
  END IF;
  labels := CASE TG_TABLE_NAME
      WHEN 'smena' THEN ARRAY['data', 'Дата', 'smena', 'Смена', 'w_id', 'Работник', 'i_id', 'Изделие', 'o_id', 'Операция', 'cena', 'Цена', 'kol_vo', 'Кол-во', 'brak', 'Брак', 'time', 'Время', 'color', 'Цвет', 'ok', 'Отметка', 'prize', 'Премия']
      WHEN 'fatigue' THEN ARRAY['d_date', 'Дата', 'id_p', 'Работник', 'id_o', 'Вид', 'id_nom', 'Группа', 'cnt', 'Часы', 'price', 'Цена', 'i_night', 'Ночь', 'i_holiday', 'Выходной']
      WHEN 'norm' THEN ARRAY['o_id', 'Операция', 'norma', 'Норматив', 'price', 'Цена', 'prize', 'Премия']
      WHEN 'oper' THEN ARRAY['i_id', 'Изделие', 'vid', 'Вид операции', 'naimen', 'Заготовка', 'cena_new', 'Расценка']
      WHEN 'gds_and_srv' THEN ARRAY['s_caption', 'Марка', 'massa', 'Расценка', 'id_class_item', 'Группа']
      WHEN 'person' THEN ARRAY['fio', 'ФИО', 's_staffpos_hl', 'Должность']
      WHEN 'vid_oper' THEN ARRAY['vid', 'Операция']
      WHEN 'item' THEN ARRAY['s_caption', 'Наименование', 'b_excluded', 'Исключена']
    END;
  shown := coalesce(new_row, old_row);
  FOR i IN 1 .. coalesce(array_length(labels, 1), 0) BY 2 LOOP
    k := labels[i];
    IF shown ? k THEN
      words := words || CASE WHEN words = '' THEN '' ELSE '; ' END || labels[i + 1] || ': ' ||
               CASE WHEN TG_OP = 'UPDATE'
                    THEN coalesce(old_row ->> k, '—') || ' → ' || coalesce(new_row ->> k, '—')
                    ELSE coalesce(whole ->> k, '—') END;
    END IF;
  END LOOP;
  PERFORM accounts_dep.sdelka_journal_write(
    TG_TABLE_NAME, (whole ->> 'id')::numeric::bigint, lower(TG_OP),
    CASE TG_TABLE_NAME
      WHEN 'smena' THEN (whole ->> 'w_id')::numeric::integer
      WHEN 'fatigue' THEN (whole ->> 'id_p')::numeric::integer
      WHEN 'person' THEN (whole ->> 'id')::numeric::integer
    END,
    CASE TG_TABLE_NAME
      WHEN 'smena' THEN (whole ->> 'data')::date
      WHEN 'fatigue' THEN (whole ->> 'd_date')::date
    END,
    old_row, new_row, words);
  RETURN NULL;
END
$$;

DO $$
DECLARE
  t regclass;
BEGIN
  FOREACH t IN ARRAY ARRAY['accounts_dep.smena', 'accounts_dep.fatigue', 'accounts_dep.norm',
                           'accounts_dep.oper', 'cmn_gds_and_srv.gds_and_srv',
                           'accounts_dep.person', 'accounts_dep.vid_oper',
                           'cmn_classifier.item']::regclass[] LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_trigger WHERE tgrelid = t AND tgname = 'sdelka_journal') THEN
      EXECUTE format('CREATE TRIGGER sdelka_journal AFTER INSERT OR UPDATE OR DELETE ON %s '
                     'FOR EACH ROW EXECUTE FUNCTION accounts_dep.sdelka_journal_row()', t);
    END IF;
  END LOOP;
END
$$;

-- An event of the program that is not a row of a journalled table: a rebuild
-- of the hours ledger.
CREATE OR REPLACE FUNCTION accounts_dep.sdelka_journal_event(p_table text, p_action text,
                                                            p_changes text)
  RETURNS void LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  SELECT accounts_dep.sdelka_journal_write(p_table, NULL, p_action, NULL, NULL, NULL, NULL,
                                           p_changes);
$$;

-- The program reads the journal and adds its events; no client changes or
-- deletes a record, and none writes one but through the functions above.
REVOKE ALL ON accounts_dep.sdelka_journal FROM PUBLIC;
GRANT SELECT ON accounts_dep.sdelka_journal TO sys;
REVOKE ALL ON FUNCTION accounts_dep.sdelka_journal_write(text, bigint, text, integer, date, jsonb,
                                                        jsonb, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION accounts_dep.sdelka_journal_event(text, text, text) TO sys;

\ir indexes.sql
