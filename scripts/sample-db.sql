-- A small sample database: customers, products, orders and their lines, with
-- Japanese and ASCII names, NULLs and every common declared type.
PRAGMA foreign_keys = ON;
BEGIN;

CREATE TABLE 顧客 (
  顧客ID    INTEGER PRIMARY KEY AUTOINCREMENT,
  氏名      TEXT NOT NULL,
  フリガナ  TEXT,
  メール    VARCHAR(100),
  電話番号  TEXT,
  生年月日  DATE,
  会員      BOOLEAN NOT NULL DEFAULT 0,
  ポイント  INTEGER DEFAULT 0,
  登録日時  DATETIME NOT NULL,
  備考      TEXT
);

CREATE TABLE 商品 (
  商品コード CHAR(6) PRIMARY KEY,
  商品名     TEXT NOT NULL,
  分類       TEXT,
  単価       DECIMAL(10,2) NOT NULL,
  重量kg     REAL,
  在庫数     INTEGER,
  販売中     BOOLEAN NOT NULL DEFAULT 1,
  画像       BLOB
);

CREATE TABLE 注文 (
  注文番号   INTEGER PRIMARY KEY AUTOINCREMENT,
  顧客ID     INTEGER NOT NULL REFERENCES 顧客 (顧客ID),
  注文日     DATE NOT NULL,
  配送日時   DATETIME,
  合計金額   NUMERIC(12,2),
  状態       TEXT NOT NULL DEFAULT '受付'
);

CREATE TABLE 注文明細 (
  注文番号   INTEGER NOT NULL REFERENCES 注文 (注文番号) ON DELETE CASCADE,
  行番号     INTEGER NOT NULL,
  商品コード CHAR(6) NOT NULL REFERENCES 商品 (商品コード),
  数量       INTEGER NOT NULL CHECK (数量 > 0),
  単価       DECIMAL(10,2) NOT NULL,
  割引率     REAL,
  PRIMARY KEY (注文番号, 行番号)
);

CREATE INDEX 注文_顧客ID ON 注文 (顧客ID);
CREATE INDEX 注文明細_商品コード ON 注文明細 (商品コード);

-- English catalogue entries for some of the products.
CREATE TABLE products_en (
  id           INTEGER PRIMARY KEY,
  product_code CHAR(6) NOT NULL UNIQUE REFERENCES 商品 (商品コード),
  name         VARCHAR(80) NOT NULL,
  description  TEXT,
  list_price   NUMERIC(10,2),
  weight_lb    REAL,
  released_on  DATE,
  updated_at   DATETIME,
  discontinued BOOLEAN NOT NULL DEFAULT 0,
  thumbnail    BLOB
);

INSERT INTO 顧客 (氏名, フリガナ, メール, 電話番号, 生年月日, 会員, ポイント, 登録日時, 備考) VALUES
  ('山田 太郎',   'ヤマダ タロウ',   'taro.yamada@example.jp', '03-1234-5678', '1980-04-01', 1, 1200, '2023-01-15 10:30:00', '大口のお客様'),
  ('佐藤 花子',   'サトウ ハナコ',   'hanako@example.jp',      '06-2345-6789', '1992-11-23', 1,  350, '2023-02-03 14:05:12', NULL),
  ('鈴木 一郎',   'ｽｽﾞｷ ｲﾁﾛｳ',       NULL,                     '090-1111-2222', NULL,        0,    0, '2023-03-20 09:00:00', '電話連絡のみ'),
  ('高橋 美咲',   'タカハシ ミサキ', 'misaki@example.jp',      NULL,           '1988-07-07', 0,   80, '2023-05-09 18:45:30', NULL),
  ('株式会社ﾃｽﾄ', 'ｶﾌﾞｼｷｶﾞｲｼｬﾃｽﾄ',   'order@test.example.jp',  '052-333-4444', NULL,         1, 5000, '2023-06-01 08:15:00', '請求書払い・月末締め'),
  ('渡辺 健',     NULL,              'ken.w@example.jp',       '011-555-6666', '1975-02-28', 0,  NULL, '2024-01-10 12:00:00', NULL),
  ('John Smith',  'ジョン スミス',   'john@example.com',       NULL,           '1990-12-31', 1,  220, '2024-02-29 23:59:59', 'English OK');

INSERT INTO 商品 (商品コード, 商品名, 分類, 単価, 重量kg, 在庫数, 販売中, 画像) VALUES
  ('A-0001', '緑茶 ティーバッグ 50袋', '飲料',   980.00,  0.25, 120, 1, X'89504E470D0A1A0A0000000D49484452'),
  ('A-0002', 'ほうじ茶 200g',          '飲料',   1280.50, 0.2,   45, 1, NULL),
  ('B-0001', '万年筆 (黒)',             '文具',   15400.00, 0.03,  8, 1, X'FFD8FFE000104A464946'),
  ('B-0002', 'ﾉｰﾄ A5 方眼',            '文具',   330.00,  NULL, 300, 1, NULL),
  ('C-0001', '土鍋 6号',                '台所用品', 4980.00, 2.4,   0, 0, NULL),
  ('C-0002', '包丁 三徳 165mm',         '台所用品', 8800.00, 0.18, 12, 1, X'00'),
  ('D-0001', '扇子',                    NULL,     2200.00, 0.05, NULL, 1, NULL),
  ('D-0002', 'てぬぐい「富士山」',      '雑貨',   1100.00, 0.04, 60, 1, NULL);

INSERT INTO 注文 (顧客ID, 注文日, 配送日時, 合計金額, 状態) VALUES
  (1, '2024-03-01', '2024-03-03 10:00:00', 18340.00, '配送済'),
  (2, '2024-03-02', '2024-03-05 14:00:00', 2560.50,  '配送済'),
  (1, '2024-03-10', NULL,                  8800.00,  '発送準備中'),
  (3, '2024-03-11', '2024-03-12 09:30:00', 990.00,   '配送済'),
  (5, '2024-03-15', NULL,                  NULL,     '受付'),
  (4, '2024-03-18', '2024-03-20 18:00:00', 6380.00,  '配送済'),
  (7, '2024-03-20', NULL,                  3300.00,  'キャンセル'),
  (2, '2024-04-01', NULL,                  NULL,     '受付');

INSERT INTO 注文明細 (注文番号, 行番号, 商品コード, 数量, 単価, 割引率) VALUES
  (1, 1, 'B-0001', 1, 15400.00, NULL),
  (1, 2, 'A-0001', 3,   980.00, 0.0),
  (2, 1, 'A-0002', 2,  1280.25, NULL),
  (3, 1, 'C-0002', 1,  8800.00, NULL),
  (4, 1, 'B-0002', 3,   330.00, NULL),
  (5, 1, 'C-0001', 2,  4980.00, 0.1),
  (5, 2, 'D-0002', 10, 1100.00, 0.15),
  (5, 3, 'B-0002', 50,  330.00, NULL),
  (6, 1, 'D-0001', 1,  2200.00, NULL),
  (6, 2, 'A-0001', 4,   980.00, 0.0),
  (6, 3, 'B-0002', 1,   260.00, NULL),
  (7, 1, 'D-0002', 3,  1100.00, NULL),
  (8, 1, 'A-0002', 1,  1280.50, NULL);

INSERT INTO products_en (id, product_code, name, description, list_price, weight_lb, released_on, updated_at, discontinued, thumbnail) VALUES
  (1, 'A-0001', 'Green tea bags (50)',    'Sencha from Shizuoka',      9.80,   0.55, '2019-04-01', '2024-01-05 09:00:00', 0, X'89504E47'),
  (2, 'B-0001', 'Fountain pen, black',    NULL,                        154.00, 0.07, '2021-10-10', NULL,                  0, NULL),
  (3, 'C-0001', 'Donabe clay pot No.6',   'Not for induction hobs',    49.80,  5.29, NULL,         '2023-12-24 17:30:00', 1, NULL),
  (4, 'D-0002', 'Tenugui towel "Mt Fuji"', 'Cotton, 90 x 35 cm',       11.00,  NULL, '2022-06-15', '2024-02-01 08:00:00', 0, NULL);

-- Orders with the customer's name and the computed line total.
CREATE VIEW 注文一覧 AS
SELECT 注文.注文番号,
       注文.注文日,
       顧客.氏名 AS 顧客名,
       顧客.フリガナ,
       注文.状態,
       注文.配送日時,
       COUNT(注文明細.行番号) AS 明細数,
       SUM(注文明細.数量 * 注文明細.単価 * (1 - IFNULL(注文明細.割引率, 0))) AS 明細合計,
       注文.合計金額
  FROM 注文
  JOIN 顧客 ON 顧客.顧客ID = 注文.顧客ID
  LEFT JOIN 注文明細 ON 注文明細.注文番号 = 注文.注文番号
 GROUP BY 注文.注文番号;

CREATE VIEW product_sales AS
SELECT 商品.商品コード AS code,
       商品.商品名 AS name_ja,
       products_en.name AS name_en,
       IFNULL(SUM(注文明細.数量), 0) AS quantity_sold
  FROM 商品
  LEFT JOIN products_en ON products_en.product_code = 商品.商品コード
  LEFT JOIN 注文明細 ON 注文明細.商品コード = 商品.商品コード
 GROUP BY 商品.商品コード;

COMMIT;
