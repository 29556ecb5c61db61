/*
 * Builds and keeps the object tree pane: five root items made once, whose children are refilled
 * from the database catalog and from the SQL folder on disk. Document hints drive the refills, and
 * selection and double clicks become hints sent through the document to all views. Each item
 * stores its image index under kImageRole, and the sort order and the folder icon swap read it
 * back. Children sort by CompareTreeItems, and the database commands installed by the constructor
 * are enabled only while IsSessionFree holds.
 */
#include "app/browser/TolvaneView.h"

#include <algorithm>
#include <vector>

#include <sys/stat.h>

#include <QCollator>
#include <QLocale>
#include <QMenu>
#include <QVBoxLayout>

#include "app/browser/ObjectNames.h"
#include "app/browser/ObjectTreeCtrl.h"
#include "app/browser/TreeImages.h"
#include "app/shell/CommandIds.h"
#include "app/shell/FrameServices.h"
#include "app/shell/Hints.h"
#include "app/shell/StringResources.h"
#include "app/shell/TolvaneApp.h"
#include "app/shell/TolvaneDoc.h"
#include "app/workspace/CompletionNames.h"
#include "db/AdoDatabase.h"
#include "db/ado/Recordset.h"
#include "platform/core/FileFind.h"
#include "platform/docview/Document.h"
#include "platform/ui/MessageBox.h"

namespace {

std::string TextOf(const QTreeWidgetItem* item) { return item->text(0).toStdString(); }

// An item with no value under kImageRole reads as 0, since an invalid QVariant converts to 0.
int ImageOf(const QTreeWidgetItem* item) { return item->data(0, CTolvaneView::kImageRole).toInt(); }

// Byte comparison with ASCII letters folded; other characters unchanged.
int CompareNoCase(const std::string& a, const std::string& b) {
  // Only the common prefix is compared byte by byte; if it matches, the shorter string sorts
  // first, so "ab" < "abc" gives -1, and "abc" vs "ABD" folds to c < d and gives -1.
  const std::size_t n = std::min(a.size(), b.size());
  const auto fold = [](char c) {
    // Bytes are taken unsigned, so UTF-8 bytes (0x80 and up) sort after every ASCII character
    // instead of going negative.
    const int u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
  };
  for (std::size_t i = 0; i < n; ++i) {
    const int x = fold(a[i]);
    const int y = fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool IsAscii(const std::string& text) {
  // An empty string counts as ASCII, so an empty name takes the plain folded comparison.
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Names as a Japanese user orders them: two ASCII names as before (ASCII
// letters folded, bytes otherwise); any other pair by the Japanese collation
// with width and case ignored (Ａ with A, ｱ with ア), ties by the bytes.
int CompareNames(const std::string& a, const std::string& b) {
  if (IsAscii(a) && IsAscii(b)) return CompareNoCase(a, b);
  // Built once on the first non-ASCII comparison and reused, since a collator is costly to set up
  // for every pair.
  static const QCollator collator = [] {
    QCollator japanese(QLocale(QLocale::Japanese, QLocale::Japan));
    japanese.setCaseSensitivity(Qt::CaseInsensitive);
    return japanese;
  }();
  const int order = collator.compare(QString::fromStdString(a), QString::fromStdString(b));
  // A collation tie falls back to bytes, so distinct names never compare equal: "A" (0x41) sorts
  // before full-width "Ａ" (lead byte 0xEF).
  return order != 0 ? (order < 0 ? -1 : 1) : CompareNoCase(a, b);
}

bool EndsWithSql(const std::string& name) {
  if (name.size() < 4) return false;
  // Compares only the last four characters, folded, so "x.SQL" and ".sql" match while "sql" (three
  // characters) is rejected before any substr call.
  return CompareNoCase(name.substr(name.size() - 4), ".sql") == 0;
}

}  // namespace

CTolvaneView::CTolvaneView(QWidget* parent) : QWidget(parent), m_tree(new CObjectTreeCtrl(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_tree);
  // The object name is the id as decimal text, "59395".
  m_tree->setObjectName(QString::number(kTreeId));
  m_tree->setHeaderHidden(true);
  m_tree->setColumnCount(1);
  m_tree->setUniformRowHeights(true);
  m_tree->setIconSize(QSize(16, 16));
  m_tree->setExpandsOnDoubleClick(true);
  // Each picture is made once here; items reference these icons by index.
  for (int i = 0; i < kTreeImageCount; ++i) m_images[static_cast<std::size_t>(i)] = TreeImage(i);
  // Qt calls slots in connection order, so the selection hint below is sent before the folder
  // icons are swapped.
  connect(m_tree, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current) { OnSelectionChanged(current); });
  connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { OpenSelectedObject(); });
  // A folder shows its open picture while selected.
  connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    // Only the icon changes; the kImageRole value stays kImageFolder, so sorting and this test
    // still see a folder.
    if (previous != nullptr && ImageOf(previous) == kImageFolder) previous->setIcon(0, m_images[kImageFolder]);
    if (current != nullptr && ImageOf(current) == kImageFolder) current->setIcon(0, m_images[kImageFolderOpen]);
  });
  InstallCommands();
}

CTolvaneView::~CTolvaneView() {
  // The width is saved only while the application object still exists.
  if (CTolvaneApp* app = CTolvaneApp::Current()) {
    app->Settings().m_leftWidth = width();
  }
  // Items go away with the tree; their selection changes reach nobody.
  m_tree->disconnect(this);
}

void CTolvaneView::EnableTree(bool enable) { m_tree->setEnabled(enable); }

FrameServices* CTolvaneView::Frame() const { return FrameServices::FromWidget(this); }

bool CTolvaneView::IsSessionFree() const {
  FrameServices* frame = Frame();
  // With no frame the session counts as busy, so every command gated on this stays disabled.
  if (frame == nullptr) return false;
  if (frame->IsBusy()) return false;
  return !frame->IsSqlRunHeld();
}

void CTolvaneView::OnInitialUpdate() {
  // The roots are created only once; later initial updates reuse them. Their order here is their
  // display order.
  if (m_hTables == nullptr) {
    m_hTables = AddItem(nullptr, "テーブル", kImageDatabase);
    m_hSystemTables = AddItem(nullptr, "システムテーブル", kImageDatabase);
    m_hViews = AddItem(nullptr, "ビュー", kImageDatabase);
    m_hProcedures = AddItem(nullptr, "プロシージャ", kImageProcedures);
    m_hSqlFiles = AddItem(nullptr, "SQLファイル", kImageSqlFile);
  }
  const CTolvaneApp* app = CTolvaneApp::Current();
  // Falls back to 1 when there is no application object to read the setting from.
  m_tree->SetIncrementalSearch(app == nullptr ? 1 : app->Settings().m_incrementalSearch);
  RefreshTree();
}

void CTolvaneView::OnUpdate(vantrel::docview::View* /*sender*/, int hint, const std::string* /*object*/) {
  switch (hint) {
    case HINT_CONNECT:
    case HINT_REFRESH_ALL:
      // The search is cancelled before any item is deleted.
      m_tree->CancelSearch();
      RefreshTree();
      break;
    case HINT_DISCONNECT:
      m_tree->CancelSearch();
      // The SQL files root is left out: the files on disk don't depend on the connection.
      for (QTreeWidgetItem* root : {m_hTables, m_hSystemTables, m_hViews, m_hProcedures}) DeleteChildItems(root);
      break;
    case HINT_SQL_FILES_CHANGED:
      // A save changes only the files: the database groups keep their state,
      // and a run in progress keeps the session to itself.
      m_tree->CancelSearch();
      RefreshSqlFiles();
      break;
    default:
      break;
  }
}

QTreeWidgetItem* CTolvaneView::AddItem(QTreeWidgetItem* parent, const std::string& text, int image) {
  // The icon and the kImageRole value are set from the same index, so ImageOf always matches what
  // is drawn.
  auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(text)});
  item->setIcon(0, m_images[static_cast<std::size_t>(image)]);
  item->setData(0, kImageRole, image);
  if (parent == nullptr) {
    m_tree->addTopLevelItem(item);
  } else {
    parent->addChild(item);
  }
  return item;
}

void CTolvaneView::DeleteChildItems(QTreeWidgetItem* item) {
  if (item == nullptr) return;
  // takeChildren detaches the items first, so the tree holds no pointer to them when they are
  // deleted.
  const QList<QTreeWidgetItem*> children = item->takeChildren();
  qDeleteAll(children);
}

void CTolvaneView::RefreshTree() {
  // Does nothing before OnInitialUpdate has made the roots.
  if (m_hTables == nullptr) return;
  // Moving the selection to a root first keeps the current item off the children about to be
  // deleted; it also fires a selection change that clears the properties view, since a root has no
  // parent.
  m_tree->setCurrentItem(m_hTables);
  for (QTreeWidgetItem* root : {m_hTables, m_hSystemTables, m_hViews, m_hSqlFiles, m_hProcedures}) {
    DeleteChildItems(root);
  }
  FrameServices* frame = Frame();
  // The completion names' read gives the session up and reads again after.
  if (frame != nullptr && CCompletionNames::IsReading() && !frame->EndSqlRun()) return;
  if (frame != nullptr && frame->GetDatabase()->IsConnected()) FillTables(*frame);
  // The SQL folder is filled even without a frame or a connection.
  FillSqlFolder(SqlFolder(), m_hSqlFiles);
  m_tree->viewport()->update();
  if (frame != nullptr) FillProcedures(*frame);
  // The completion names are reread only after the tree has been filled.
  if (frame != nullptr) CCompletionNames::Instance().Reread(*frame);
}

void CTolvaneView::RefreshSqlFiles() {
  if (m_hSqlFiles == nullptr) return;
  QTreeWidgetItem* current = m_tree->currentItem();
  // TopAncestor returns null for the root itself, so the root needs its own equality test.
  if (current != nullptr && (current == m_hSqlFiles || TopAncestor(current) == m_hSqlFiles)) {
    m_tree->setCurrentItem(m_hSqlFiles);
  }
  DeleteChildItems(m_hSqlFiles);
  FillSqlFolder(SqlFolder(), m_hSqlFiles);
}

void CTolvaneView::FillTables(const FrameSession& session) {
  CAdoDatabase* database = session.GetDatabase();
  // The name is only a hint to the catalog: every database type lists the
  // tables of the connection's current database.
  const std::string title = GetDocument() == nullptr ? std::string() : GetDocument()->GetTitle();
  // With ODBC, an empty title or the disconnected title, no name is passed and the catalog lists
  // the current database.
  const bool noName = database->DBType() == DB_ODBC || title.empty() || title == CTolvaneDoc::kDisconnectedTitle;
  RecordsetPtr tables = database->GetTables(noName ? nullptr : title.c_str());
  // An empty list is handled as a failure too, with the database's error text shown.
  if (!tables || tables->RecordCount() == 0) {
    vantrel::ui::MessageBox(this, FormatText("テーブル一覧の取得に失敗しました。\n%s", database->GetError()), "",
                            vantrel::ui::MB_OK);
    if (tables) tables->Close();
    return;
  }
  // Collected first and added per group at once: a database of thousands of
  // tables fills in one pass.
  QList<QTreeWidgetItem*> groups[3];
  QTreeWidgetItem* const roots[3] = {m_hTables, m_hSystemTables, m_hViews};
  // Matched without regard to ASCII case. Rows of any other type are skipped, and table rows keep
  // the order the catalog returns.
  static constexpr const char* kTypes[3] = {"TABLE", "SYSTEM TABLE", "VIEW"};
  const long nameField = tables->FieldIndex("TABLE_NAME");
  const long typeField = tables->FieldIndex("TABLE_TYPE");
  while (!tables->IsEOF()) {
    const ado::Variant& type = tables->ValueAt(typeField);
    const ado::Variant& name = tables->ValueAt(nameField);
    if (!type.IsNullOrEmpty() && !name.IsNullOrEmpty()) {
      const std::string typeText = type.ToString();
      for (int group = 0; group < 3; ++group) {
        if (CompareNoCase(typeText, kTypes[group]) != 0) continue;
        auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(name.ToString())});
        item->setIcon(0, m_images[kImageTable]);
        item->setData(0, kImageRole, kImageTable);
        groups[group].append(item);
        break;
      }
    }
    // A failed move ends the loop just as the end of the record set does.
    if (!tables->MoveNext()) break;
  }
  tables->Close();
  // roots and kTypes share the same order, so group i goes under roots[i].
  for (int group = 0; group < 3; ++group) roots[group]->addChildren(groups[group]);
}

void CTolvaneView::FillProcedures(const FrameSession& session) {
  RecordsetPtr procedures = session.GetDatabase()->GetProcedures();
  // A failed query leaves the group empty and shows no message.
  if (!procedures) return;
  QList<QTreeWidgetItem*> items;
  const long nameField = procedures->FieldIndex("name");
  while (!procedures->IsEOF()) {
    const ado::Variant& name = procedures->ValueAt(nameField);
    if (!name.IsNullOrEmpty() && !name.ToString().empty()) {
      auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(name.ToString())});
      item->setIcon(0, m_images[kImageProcedure]);
      item->setData(0, kImageRole, kImageProcedure);
      items.append(item);
    }
    if (!procedures->MoveNext()) break;
  }
  procedures->Close();
  m_hProcedures->addChildren(items);
  // Unlike the table groups, procedures are sorted by name.
  SortChildren(m_hProcedures);
}

std::string CTolvaneView::SqlFolder() const {
  const CTolvaneApp* app = CTolvaneApp::Current();
  // Nothing is inserted between BaseFolder and "sql"; with no application this is the relative
  // path "sql".
  return (app == nullptr ? std::string() : app->BaseFolder()) + "sql";
}

bool CTolvaneView::FillSqlFolder(const std::string& folder, QTreeWidgetItem* parent) {
  std::vector<vantrel::files::FindData> entries;
  // All entries are collected before any item is added or any subfolder is searched.
  vantrel::files::FindEntries(folder + "/*", [&](const vantrel::files::FindData& entry) {
    entries.push_back(entry);
    return true;
  });
  for (const vantrel::files::FindData& entry : entries) {
    const std::string& name = entry.cFileName;
    if ((entry.dwFileAttributes & vantrel::files::kFileAttributeDirectory) != 0) {
      // Hidden folders ("." and ".." among them) are not listed.
      if (name.empty() || name[0] == '.') continue;
      QTreeWidgetItem* item = AddItem(parent, name, kImageFolder);
      // Recurses with the folder item as the new parent, so the tree mirrors the folder layout.
      FillSqlFolder(folder + "/" + name, item);
    } else if (EndsWithSql(name)) {
      AddItem(parent, name, kImageSqlFile);
    }
  }
  // Sorted once after the folder: the same order as sorting after each entry.
  SortChildren(parent);
  // Always returns true.
  return true;
}

int CTolvaneView::CompareTreeItems(const QTreeWidgetItem* item1, const QTreeWidgetItem* item2) {
  // A null item sorts after any real item, and two nulls are equal.
  if (item1 == nullptr) return item2 != nullptr ? 1 : 0;
  if (item2 == nullptr) return -1;
  // Only item1's parent is checked; both items are expected to share it.
  const QTreeWidgetItem* parent = item1->parent();
  const int parentImage = parent == nullptr ? -1 : ImageOf(parent);
  // The SQL root carries kImageSqlFile and folders carry kImageFolder, so this test covers the SQL
  // group's contents only.
  if (parentImage == kImageSqlFile || parentImage == kImageFolder || parentImage == kImageFolderOpen) {
    const int image1 = ImageOf(item1);
    const int image2 = ImageOf(item2);
    // A higher image index sorts first, whatever the names are.
    if (image1 < image2) return 1;
    if (image1 > image2) return -1;
  }
  return CompareNames(TextOf(item1), TextOf(item2));
}

void CTolvaneView::SortChildren(QTreeWidgetItem* parent) {
  // Zero or one child needs no sort.
  if (parent == nullptr || parent->childCount() < 2) return;
  // Sorted while still attached, since the order depends on the parent.
  std::vector<QTreeWidgetItem*> children;
  children.reserve(static_cast<std::size_t>(parent->childCount()));
  for (int i = 0; i < parent->childCount(); ++i) children.push_back(parent->child(i));
  // A stable sort keeps equal items in the order they were added.
  std::stable_sort(children.begin(), children.end(),
                   [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) { return CompareTreeItems(a, b) < 0; });
  // takeChildren only detaches; each child keeps its own subtree when it is added back in sorted
  // order.
  parent->takeChildren();
  parent->addChildren(QList<QTreeWidgetItem*>(children.begin(), children.end()));
}

QTreeWidgetItem* CTolvaneView::TopAncestor(const QTreeWidgetItem* item) {
  // A root and a null item both give null, which lets callers tell roots from their descendants.
  if (item == nullptr || item->parent() == nullptr) return nullptr;
  const QTreeWidgetItem* top = item;
  while (top->parent() != nullptr) top = top->parent();
  return const_cast<QTreeWidgetItem*>(top);
}

QTreeWidgetItem* CTolvaneView::SelectedParent() const {
  QTreeWidgetItem* current = m_tree->currentItem();
  return current == nullptr ? nullptr : current->parent();
}

void CTolvaneView::OnSelectionChanged(QTreeWidgetItem* current) {
  if (GetDocument() == nullptr) return;
  QTreeWidgetItem* parent = current == nullptr ? nullptr : current->parent();
  // Only direct children of the two table roots send their name. Views and every other item clear
  // the properties view.
  if (parent != nullptr && (parent == m_hTables || parent == m_hSystemTables)) {
    const std::string name = TextOf(current);
    GetDocument()->UpdateAllViews(nullptr, HINT_SHOW_TABLE, &name);
  } else {
    GetDocument()->UpdateAllViews(nullptr, HINT_CLEAR_PROPERTIES, nullptr);
  }
}

sqlnames::QuoteStyle CTolvaneView::QuoteStyle() const {
  FrameServices* frame = Frame();
  // With no frame, names are double-quoted.
  if (frame == nullptr) return sqlnames::QuoteStyle::DoubleQuotes;
  return ObjectQuoteStyle(frame->GetDatabase()->DBType(), frame->IsSqlServerLike(), frame->App().Settings().m_database);
}

char CTolvaneView::IdentifierQuote() const {
  FrameServices* frame = Frame();
  return frame == nullptr ? '"' : frame->GetDatabase()->IdentifierQuote();
}

void CTolvaneView::OpenSelectedObject() {
  QTreeWidgetItem* item = m_tree->currentItem();
  QTreeWidgetItem* top = TopAncestor(item);
  // Roots have no top ancestor, so opening a root does nothing beyond the tree's own expanding.
  if (top == nullptr || GetDocument() == nullptr) return;
  if (top == m_hTables || top == m_hSystemTables) {
    const std::string sql = SelectAllSql(TextOf(item), QuoteStyle(), IdentifierQuote());
    // The query text is sent as a hint to every view rather than run here.
    GetDocument()->UpdateAllViews(nullptr, HINT_EXECUTE_SQL, &sql);
  } else if (top == m_hProcedures) {
    ShowProcedureText(TextOf(item));
  } else if (top == m_hSqlFiles) {
    std::string path;
    // A folder fails GetSelectedSqlFile, so double-clicking it only expands it. The view passes
    // itself as the sender of the hint.
    if (GetSelectedSqlFile(path)) GetDocument()->UpdateAllViews(this, HINT_OPEN_SQL_FILE, &path);
  }
}

void CTolvaneView::ShowProcedureText(const std::string& name) {
  FrameServices* frame = Frame();
  if (frame == nullptr) return;
  // Reading a procedure's text needs the session; while it is held, only the status bar says why
  // nothing happens.
  if (!IsSessionFree()) {
    frame->SetStatusMessage("SQLの実行中はストアドプロシージャの内容を取得できません");
    return;
  }
  CAdoDatabase* database = frame->GetDatabase();
  RecordsetPtr text = database->OpenRecordSet(HelpTextSql(name).c_str());
  if (!text) {
    vantrel::ui::MessageBox(this, "ストアドプロシージャの内容が取得できませんでした", "", vantrel::ui::MB_OK);
    return;
  }
  std::string body;
  const long field = text->FieldIndex("Text");
  while (!text->IsEOF()) {
    const ado::Variant& line = text->ValueAt(field);
    // The rows are joined with no separator added; null rows are skipped.
    if (!line.IsNullOrEmpty()) body += line.ToString();
    if (!text->MoveNext()) break;
  }
  text->Close();
  GetDocument()->UpdateAllViews(nullptr, HINT_SHOW_PROCEDURE, &body);
}

namespace {

// The path of item below the SQL root, joined with '/'.
std::string RelativePath(const QTreeWidgetItem* item, const QTreeWidgetItem* root) {
  std::string path = TextOf(item);
  // Climbs until the root, so a file "b.sql" in folder "a" gives "a/b.sql".
  for (const QTreeWidgetItem* up = item->parent(); up != nullptr && up != root; up = up->parent()) {
    path = TextOf(up) + "/" + path;
  }
  return path;
}

}  // namespace

bool CTolvaneView::GetSelectedSqlFile(std::string& path) const {
  path.clear();
  const QTreeWidgetItem* item = m_tree->currentItem();
  // When both the root and the item are null, TopAncestor's null equals m_hSqlFiles, and the
  // second test rejects that case.
  if (TopAncestor(item) != m_hSqlFiles || m_hSqlFiles == nullptr) return false;
  path = SqlFolder() + "/" + RelativePath(item, m_hSqlFiles);
  struct stat info {};
  // path stays filled even when false is returned; true only for an existing entry that is not a
  // directory.
  return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool CTolvaneView::GetSelectedSqlPath(std::string& path) const {
  path.clear();
  const QTreeWidgetItem* item = m_tree->currentItem();
  if (item == nullptr || m_hSqlFiles == nullptr) return false;
  if (item == m_hSqlFiles) {
    // The root maps to the SQL folder itself, which is not tested for existence.
    path = SqlFolder();
    return true;
  }
  if (TopAncestor(item) != m_hSqlFiles) return false;
  path = SqlFolder() + "/" + RelativePath(item, m_hSqlFiles);
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

std::unique_ptr<QMenu> CTolvaneView::CreateContextMenu(QTreeWidgetItem* item) {
  if (item == nullptr) return nullptr;
  auto menu = std::make_unique<QMenu>(this);
  menu->setTitle(QString::fromUtf8("ツリーメニュー"));
  const auto add = [this](QMenu* to, int id, const char* text, bool enabled) {
    QAction* action = to->addAction(QString::fromUtf8(text));
    action->setData(id);
    action->setEnabled(enabled);
    // Each action runs the same command id that InstallCommands handles, so the menu and the other
    // command routes share one code path.
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
  };
  QTreeWidgetItem* parent = item->parent();
  const bool table = parent != nullptr && (parent == m_hTables || parent == m_hSystemTables);
  const bool procedure = parent != nullptr && parent == m_hProcedures;
  const bool sessionFree = IsSessionFree();
  std::string path;
  const bool sqlFile = GetSelectedSqlFile(path);
  // Both calls write into path; only their results are used.
  const bool sqlPath = GetSelectedSqlPath(path);
  FrameServices* frame = Frame();
  const bool connected = frame != nullptr && frame->GetDatabase()->IsConnected();

  add(menu.get(), ID_REFRESH_PANE, "最新の状態に更新(&R)\tF5", connected);
  menu->addSeparator();
  QMenu* exportMenu = menu->addMenu(QString::fromUtf8("エクスポート(&E)"));
  add(exportMenu, ID_EXPORT_CSV, "CSV形式でエクスポート(&C)", table && sessionFree);
  add(exportMenu, ID_EXPORT_HTML, "HTML形式でエクスポート(&H)", table && sessionFree);
  add(menu.get(), ID_SQLFILE_DELETE, "SQLファイルを削除(&D)", sqlFile);
  add(menu.get(), ID_SQLFILE_OPEN_FOLDER, "エクスプローラで開く(&O)", sqlPath);
  menu->addSeparator();
  add(menu.get(), ID_TOOL_DROP_PROCEDURE, "ストアドプロシージャの削除", procedure && sessionFree);
  return menu;
}

void CTolvaneView::OnContextMenu(const QPoint& viewportPoint, const QPoint& globalPoint) {
  QTreeWidgetItem* item = m_tree->itemAt(viewportPoint);
  if (item == nullptr) return;
  // Selecting first matters: the commands act on the current item, not on the item passed in.
  m_tree->setCurrentItem(item);
  std::unique_ptr<QMenu> menu = CreateContextMenu(item);
  // exec blocks until the menu closes, and the unique_ptr then deletes it.
  menu->exec(globalPoint);
}

void CTolvaneView::InstallCommands() {
  SetCommandHandler(ID_REFRESH_PANE, [this] {
    FrameServices* frame = Frame();
    // A busy frame blocks the refresh unless the busy work is the completion names read, which
    // RefreshTree can end.
    if (frame == nullptr || (frame->IsBusy() && !CCompletionNames::IsReading())) return;
    // The user asked for the session: a run in progress ends first, as the
    // frame's refresh does.
    frame->EndSqlRun();
    m_tree->CancelSearch();
    RefreshTree();
  });
  SetUpdateHandler(ID_REFRESH_PANE, [this](vantrel::docview::CommandState& state) {
    FrameServices* frame = Frame();
    state.Enable(frame == nullptr || !frame->IsBusy() || CCompletionNames::IsReading());
  });
  // The lambda is copied into each of the two export update handlers below.
  const auto selectedTable = [this] {
    QTreeWidgetItem* parent = SelectedParent();
    return parent != nullptr && (parent == m_hTables || parent == m_hSystemTables);
  };
  SetCommandHandler(ID_EXPORT_CSV, [this] { ExportTable(ExportFormat::Csv); });
  SetCommandHandler(ID_EXPORT_HTML, [this] { ExportTable(ExportFormat::Html); });
  for (int id : {ID_EXPORT_CSV, ID_EXPORT_HTML}) {
    SetUpdateHandler(id, [this, selectedTable](vantrel::docview::CommandState& state) {
      state.Enable(selectedTable() && IsSessionFree());
    });
  }
  SetCommandHandler(ID_TOOL_DROP_PROCEDURE, [this] { DropSelectedProcedure(); });
  SetUpdateHandler(ID_TOOL_DROP_PROCEDURE, [this](vantrel::docview::CommandState& state) {
    QTreeWidgetItem* parent = SelectedParent();
    state.Enable(parent != nullptr && parent == m_hProcedures && IsSessionFree());
  });
  SetCommandHandler(ID_SQLFILE_DELETE, [this] { DeleteSelectedSqlFile(); });
  SetUpdateHandler(ID_SQLFILE_DELETE, [this](vantrel::docview::CommandState& state) {
    std::string path;
    state.Enable(GetSelectedSqlFile(path));
  });
  SetCommandHandler(ID_SQLFILE_OPEN_FOLDER, [this] { OpenInExplorer(); });
  SetUpdateHandler(ID_SQLFILE_OPEN_FOLDER, [this](vantrel::docview::CommandState& state) {
    std::string path;
    state.Enable(GetSelectedSqlPath(path));
  });
}
