--@ setup
CREATE TABLE 社員 (id integer PRIMARY KEY, "氏名, 表示" text, tags text[], note text);
--@ setup
CREATE TABLE audit (id serial PRIMARY KEY, what text);
--@ setup
INSERT INTO 社員 VALUES (1, 'Tanaka, Ichiro', ARRAY[']', 'x, y'], E'it\'s, here'),
  (2, $$O'Brien, Pat$$, ARRAY['a OR b', 'c AND d'], $q$multi
line, body WHERE x = 'y' $q$);
--@ setup
CREATE FUNCTION log_and_count(p text) RETURNS bigint AS $$
DECLARE
  n bigint;
BEGIN
  INSERT INTO audit (what) VALUES (p || ', logged');

  DELETE FROM audit WHERE what = 'none, really';
  SELECT count(*) INTO n FROM audit WHERE what LIKE '%,%';
  RETURN n;
END;
$$ LANGUAGE plpgsql;
--@ setup
CREATE FUNCTION tagged(x text) RETURNS text LANGUAGE sql AS $body$ SELECT 'it''s ' || x || $in$, $ AND $in$ $body$;
--@ setup
CREATE FUNCTION twice(x integer) RETURNS integer LANGUAGE sql
BEGIN ATOMIC
  SELECT x * 2;
END;
--@ query
SELECT id, "氏名, 表示", tags[1], note FROM 社員 WHERE id = 1 OR id = 2 ORDER BY id;
--@ query
SELECT $$a, b$$, $tag$ OR ' AND $tag$, E'it\'s, here', E'\\', 'x' AS "x, y";
--@ query
SELECT /* outer /* inner, ' */ still, comment */ 1, 2 FROM 社員 WHERE id = 1 AND /* c, d */ true;
--@ query
SELECT ARRAY[']', 'x, y'], (ARRAY[10, 20, 30])[2], tagged('a, b'), twice(21);
--@ query
SELECT log_and_count('first, call'), log_and_count('second, call');
--@ query
SELECT e.id, a.what FROM 社員 e LEFT JOIN audit a ON a.id = e.id WHERE e.id IN (1, 2) ORDER BY e.id;
--@ query
SELECT count(*), max(e.note) FROM 社員 e INNER JOIN 社員 f ON e.id = f.id -- joined, once
 GROUP BY e.id ORDER BY e.id;
--@ query
SELECT U&'d\0061t\+000061, x', B'101', X'1F', 'a' || 'b, c' WHERE 1 = 1 AND 'x' <> 'y';
--@ text
DO $do$
BEGIN
  IF (SELECT count(*) FROM audit) > 0 THEN
    DELETE FROM audit;

  END IF;
END
$do$;
