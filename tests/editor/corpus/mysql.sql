--@ text
CREATE DEFINER=`root`@`localhost` PROCEDURE `清掃, 日次`(IN days INT)
BEGIN
  DECLARE n INT DEFAULT 0;
  IF days > 0 THEN
    DELETE FROM audit WHERE created < NOW() - INTERVAL days DAY AND note <> 'it\'s, kept';

  ELSE
    SET n = 1;
  END IF;
  WHILE n < 3 DO
    SET n = n + 1;
  END WHILE;
  CASE n WHEN 3 THEN SELECT "three, \"quoted\"" ; ELSE SELECT 'other'; END CASE;
END;
--@ text
CREATE TRIGGER trg BEFORE INSERT ON t FOR EACH ROW
BEGIN
  SET NEW.note = CONCAT(NEW.note, ', checked'); # a comment, with 'quote
  SET NEW.x = CASE WHEN NEW.x IS NULL THEN 0 ELSE NEW.x END; -- trailing, comment
END;
--@ text
SELECT `a, b`, "c, d", 'e\\', `f``g` FROM `t, u` WHERE x = 1 OR y = 'z\'s, w' ORDER BY `a, b`;
--@ text
SELECT 1--1, 2 FROM t /* a, b */ WHERE a = 1 AND b = 2;
--@ setup
CREATE TABLE `売上, 明細` (id INT PRIMARY KEY, `氏名, 表示` VARCHAR(40), note TEXT, `a``b` INT) CHARACTER SET utf8mb4;
--@ setup
INSERT INTO `売上, 明細` VALUES (1, 'it\'s, one', "double \"quoted\", here", 10),
  (2, 'back\\slash, two', '# not a comment -- nor this', 20), (3, '𠮷😀', NULL, 30);
--@ setup
CREATE FUNCTION twice(x INT) RETURNS INT DETERMINISTIC
BEGIN
  DECLARE y INT DEFAULT 0; # a comment, with 'quote
  SET y = x * 2; -- trailing, comment
  RETURN y;
END;
--@ query
SELECT id, `氏名, 表示`, note, `a``b` FROM `売上, 明細` # the rows, in 'order'
WHERE id IN (1, 2, 3) -- all of them
ORDER BY id;
--@ query
SELECT 'it\'s', "a ""b"", c", 'e\\', 'x' AS `x, y`, 1 /* a, b */ + 2, twice(21);
--@ query
SELECT CONCAT(`氏名, 表示`, ', ', id) FROM `売上, 明細` WHERE note LIKE '%\%%' OR note IS NULL OR id = 1 ORDER BY id;
