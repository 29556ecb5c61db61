--@ setup
CREATE TABLE "社員" (id INTEGER PRIMARY KEY, `氏名, 表示` TEXT, [部署, 名] TEXT, note TEXT);
--@ setup
CREATE TABLE audit (id INTEGER PRIMARY KEY, what TEXT);
--@ setup
CREATE TRIGGER 社員_ins AFTER INSERT ON 社員
BEGIN
  INSERT INTO audit (what) VALUES ('insert, ' || new.id);

  UPDATE audit SET what = what || CASE WHEN new.id > 1 THEN ' OR more' ELSE ' AND first' END
   WHERE id = (SELECT max(id) FROM audit);
END;
--@ setup
CREATE TRIGGER 社員_del BEFORE DELETE ON 社員 WHEN old.id = 99 BEGIN SELECT RAISE(ABORT, 'no, never'); END;
--@ setup
INSERT INTO 社員 VALUES (1, 'Tanaka, Ichiro', '営業, 一課', 'it''s, here'),
  (2, 'O''Brien', '[x, y]', '/* not, a comment */');
--@ query
SELECT id, `氏名, 表示`, [部署, 名], "note" FROM 社員 WHERE id = 1 OR id = 2 ORDER BY id;
--@ query
SELECT what FROM audit ORDER BY id;
--@ query
SELECT /* a, b */ 1, -- c, d
  2 FROM 社員 WHERE id = 1 AND note LIKE '%,%';
--@ query
SELECT e.id, a.what FROM 社員 e LEFT JOIN audit a ON a.id = e.id GROUP BY e.id ORDER BY e.id;
--@ query
SELECT count(*), min("氏名, 表示") FROM 社員 INNER JOIN audit ON audit.id = 社員.id WHERE 社員.id > 0 OR 1 = 0;
--@ query
SELECT 'a' || 'b, c', x'41', CASE WHEN 1 = 1 THEN 'yes, so' END, 1.5e3, [部署, 名] IS NOT NULL FROM 社員 ORDER BY 1;
--@ text
CREATE TRIGGER t_upd AFTER UPDATE OF note ON 社員 FOR EACH ROW
BEGIN
  DELETE FROM audit WHERE what = old.note;

  INSERT INTO audit (what) VALUES (new.note);
END;
