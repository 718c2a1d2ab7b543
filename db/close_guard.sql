-- Sdelka: a closed month refuses writes from every client of the database.
--
-- The program itself checks every write of a month's positions, entries and
-- hours ledger against the month close.  These triggers make the enterprise's
-- other software keep to it too: an insert, change or deletion of a row of
-- accounts_dep.smena, accounts_dep.fatigue or accounts_dep.h_tabel whose
-- month (before or after the change) is closed fails with
--   Месяц Ноябрь 2026 закрыт: изменения запрещены.
-- The check is db/upgrade.sql's accounts_dep.sdelka_month_closed(), which
-- waits for a close in progress, so a write either lands before a close or is
-- refused.  Run it after db/upgrade.sql, as the owner of the tables; running
-- it again changes nothing:
--   psql -1 -v ON_ERROR_STOP=1 -d <database> -f close_guard.sql
-- To take the triggers away again:
--   DROP TRIGGER sdelka_close_guard ON accounts_dep.smena;   (and on fatigue, h_tabel)

CREATE OR REPLACE FUNCTION accounts_dep.sdelka_close_guard() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  before_month integer;
  after_month  integer;
  m            integer;
BEGIN
  -- The month of the row before and after the change, as year * 100 + month.
  IF TG_TABLE_NAME = 'smena' THEN
    IF TG_OP <> 'INSERT' THEN
      before_month := extract(year FROM OLD.data) * 100 + extract(month FROM OLD.data);
    END IF;
    IF TG_OP <> 'DELETE' THEN
      after_month := extract(year FROM NEW.data) * 100 + extract(month FROM NEW.data);
    END IF;
  ELSIF TG_TABLE_NAME = 'fatigue' THEN
    IF TG_OP <> 'INSERT' THEN
      before_month := extract(year FROM OLD.d_date) * 100 + extract(month FROM OLD.d_date);
    END IF;
    IF TG_OP <> 'DELETE' THEN
      after_month := extract(year FROM NEW.d_date) * 100 + extract(month FROM NEW.d_date);
    END IF;
  ELSE
    IF TG_OP <> 'INSERT' THEN
      before_month := OLD.year * 100 + OLD.month;
    END IF;
    IF TG_OP <> 'DELETE' THEN
      after_month := NEW.year * 100 + NEW.month;
    END IF;
  END IF;
  -- The earlier month first, as the program checks them.
  FOREACH m IN ARRAY ARRAY[least(before_month, after_month), greatest(before_month, after_month)]
  LOOP
    IF m IS NOT NULL AND m % 100 BETWEEN 1 AND 12
       AND accounts_dep.sdelka_month_closed(m / 100, m % 100) THEN
      RAISE EXCEPTION 'Месяц % % закрыт: изменения запрещены.',
        (ARRAY['Январь', 'Февраль', 'Март', 'Апрель', 'Май', 'Июнь', 'Июль', 'Август',
               'Сентябрь', 'Октябрь', 'Ноябрь', 'Декабрь'])[m % 100], m / 100
        USING ERRCODE = 'check_violation';
    END IF;
  END LOOP;
  IF TG_OP = 'DELETE' THEN
    RETURN OLD;
  END IF;
  RETURN NEW;
END
$$;

DROP TRIGGER IF EXISTS sdelka_close_guard ON accounts_dep.smena;
CREATE TRIGGER sdelka_close_guard BEFORE INSERT OR UPDATE OR DELETE ON accounts_dep.smena
  FOR EACH ROW EXECUTE FUNCTION accounts_dep.sdelka_close_guard();
DROP TRIGGER IF EXISTS sdelka_close_guard ON accounts_dep.fatigue;
CREATE TRIGGER sdelka_close_guard BEFORE INSERT OR UPDATE OR DELETE ON accounts_dep.fatigue
  FOR EACH ROW EXECUTE FUNCTION accounts_dep.sdelka_close_guard();
DROP TRIGGER IF EXISTS sdelka_close_guard ON accounts_dep.h_tabel;
CREATE TRIGGER sdelka_close_guard BEFORE INSERT OR UPDATE OR DELETE ON accounts_dep.h_tabel
  FOR EACH ROW EXECUTE FUNCTION accounts_dep.sdelka_close_guard();
