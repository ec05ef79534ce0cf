// SPDX-FileCopyrightText: 2026 NorvakPackageManager contributors
// SPDX-License-Identifier: MIT

#include "catalogueengine.h"
#include "cataloguetree.h"
#include "nkledgerprocess.h"
#include "screenshot.h"
#include "support/testfiles.h"

#include "index/packageindex.h"
#include "index/packageindexnode.h"
#include "query/haskeyword.h"
#include "query/matcheskeywordsearch.h"
#include "references/packagereference.h"

#include <norvak/locations.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace nk::pm;
using namespace nk::pm::app;
using namespace nk::pm::test;

namespace {

constexpr int patience = 30000; // milliseconds

#define TRY_VERIFY(condition) QTRY_VERIFY_WITH_TIMEOUT(condition, patience)
#define TRY_COMPARE(actual, expected) QTRY_COMPARE_WITH_TIMEOUT(actual, expected, patience)

QVector<QQuickItem *> itemsInSight(QQuickItem *root)
{
    if (!root->isVisible())
        return {};
    QVector<QQuickItem *> items{root};
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children)
        items += itemsInSight(child);
    return items;
}

/// Serves a catalogue of one package, "signed", whose issuer the key \a trust vouches for.
std::unique_ptr<ServedPublication> serveSigned(const QString &directory, Trust trust)
{
    CatalogueTree tree;
    tree.package("art/signed", R"({"name": "Signed"})");
    makeKeys(directory, trust);
    publishWithKeys(directory, tree.path());
    return std::make_unique<ServedPublication>(directory + "/public");
}

/// The dialog for files that is on screen.
QFileDialog *fileDialog()
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        if (dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

/// The application as its user meets it: a real window, keys and clicks.
class CatalogueWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void completesASearch();
    void choosesCategories();
    void walksTheTypesByKeyboard();
    void sortsByANumber();
    void installsAPackage();
    void tellsWhyAnInstallFailed();
    void collectsPackages();
    void asksBeforeItCloses();
    void followsRequirements();
    void refusesAWrongSource();
    void mergesAndRemovesSources();
    void showsWhoSigned();
    void tellsHowEachSourceDoes();
    void startsWithoutASource();
    void remembers();
    void reachesEverythingByTab();
    void jumpsThroughThePackages();
    void fitsTheSmallestWindow();
    void views_data();
    void views();

private:
    /// Of a run that remembers nothing, on the example catalogue.
    static Options passingOptions();
    void open(const Options &options);
    QVector<QQuickItem *> items() const { return itemsInSight(m_engine->window()->contentItem()); }
    QQuickItem *item(const QString &name) const;
    /// Of the item that is called so; invalid if none is in sight.
    QVariant property(const QString &name, const char *property) const
    {
        const QQuickItem *item = this->item(name);
        return item ? item->property(property) : QVariant();
    }
    QString text(const QString &name) const { return property(name, "text").toString(); }
    bool hasFocus(const QString &name) const { return property(name, "activeFocus").toBool(); }
    bool showsText(const QString &text) const;
    QStringList cutOffTexts() const;
    QStringList markupTexts() const;
    void click(const QString &name);
    void type(const QString &text);
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void openPackage(const QString &id);
    void chooseFile(const QString &path);
    void showView(const QString &view);
    int shownPackages() const;
    int matchingPackages(const std::function<bool(PackageNode *)> &matcher) const;
    PackageReference::Status statusOf(const QString &id) const
    {
        return PackageReference::Status(m_engine->installs().statusOf(id));
    }
    /// Adds a source; empty or what is wrong with it.
    QString addSource(const QString &kind, const QString &location)
    {
        return m_engine->sources().add(kind, location);
    }
    QVariant ofSource(int row, SourceListModel::Role role) const
    {
        return m_engine->sources().index(row).data(role);
    }
    QString faultOf(int row) const { return ofSource(row, SourceListModel::FaultRole).toString(); }
    bool hasAnswered(int row) const
    {
        return ofSource(row, SourceListModel::LastUpdateRole).toDateTime().isValid();
    }

    QScopedPointer<QTemporaryDir> m_directory;
    QScopedPointer<CatalogueEngine> m_engine;
    QStringList m_warnings;
};

void CatalogueWindowTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName("norvak");
    QCoreApplication::setApplicationName("tst_cataloguewindow");
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    setUpCatalogueModule();
}

void CatalogueWindowTest::init()
{
    QSettings().clear();
    m_directory.reset(new QTemporaryDir);
    nk::Locations::setDataLocation(m_directory->filePath("data"));
    open(passingOptions());
    TRY_COMPARE(shownPackages(), m_engine->provider().packageCount());
    QVERIFY(shownPackages() > 0);
}

/// QML that goes wrong says so and goes on: here that is a failure.
void CatalogueWindowTest::cleanup()
{
    m_engine.reset();
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join('\n')));
    m_directory.reset();
}

Options CatalogueWindowTest::passingOptions()
{
    Options options;
    options.passing = true;
    options.sources = {{SourceKind::Local, NKPM_EXAMPLE_CATALOGUE}};
    return options;
}

void CatalogueWindowTest::open(const Options &options)
{
    m_engine.reset();
    m_warnings.clear();
    m_engine.reset(new CatalogueEngine(options));
    connect(m_engine.data(), &QQmlEngine::warnings, this, [this](const QList<QQmlError> &warnings) {
        for (const QQmlError &warning : warnings)
            m_warnings.append(warning.toString());
    });
    QCOMPARE(m_engine->open(), QString());
    QVERIFY(QTest::qWaitForWindowActive(m_engine->window()));
    TRY_VERIFY(m_engine->provider().isReady() || m_engine->provider().sourceCount() == 0);
    TRY_VERIFY(!m_engine->provider().translationsArePending());
}

QQuickItem *CatalogueWindowTest::item(const QString &name) const
{
    for (QQuickItem *item : items()) {
        if (item->objectName() == name)
            return item;
    }
    return nullptr;
}

bool CatalogueWindowTest::showsText(const QString &text) const
{
    const auto items = this->items();
    return std::any_of(items.begin(), items.end(), [&](const QQuickItem *item) {
        return item->property("text").toString() == text;
    });
}

/// But for those that may be of any length.
QStringList CatalogueWindowTest::cutOffTexts() const
{
    QStringList texts;
    for (const QQuickItem *item : items()) {
        const QString text = item->property("text").toString();
        if (item->property("truncated").toBool() && !text.startsWith('/'))
            texts.append(text);
    }
    return texts;
}

/// Those that markup in a name would change.
QStringList CatalogueWindowTest::markupTexts() const
{
    QStringList texts;
    for (const QQuickItem *item : items()) {
        const QString text = item->property("text").toString();
        if (item->inherits("QQuickText") && !item->inherits("QQuickPlaceholderText")
            && !text.isEmpty() && item->property("textFormat").toInt() != Qt::PlainText)
            texts.append(text);
    }
    return texts;
}

void CatalogueWindowTest::click(const QString &name)
{
    QTRY_VERIFY2_WITH_TIMEOUT(item(name), qPrintable(name), patience);
    TRY_VERIFY(isStill(m_engine->window()->contentItem()));
    const QQuickItem *target = item(name);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(m_engine->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void CatalogueWindowTest::type(const QString &text)
{
    for (const QChar letter : text)
        QTest::keyClick(m_engine->window(), letter.toLatin1());
}

void CatalogueWindowTest::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(m_engine->window(), key, modifiers);
}

void CatalogueWindowTest::openPackage(const QString &id)
{
    click("package " + id);
    TRY_VERIFY(item("detailTitle"));
}

void CatalogueWindowTest::chooseFile(const QString &path)
{
    TRY_VERIFY(fileDialog());
    fileDialog()->findChild<QLineEdit *>()->setText(path);
    QMetaObject::invokeMethod(fileDialog(), "accept");
    TRY_VERIFY(!fileDialog());
    m_engine->window()->requestActivate(); // which a window manager does
    QVERIFY(QTest::qWaitForWindowActive(m_engine->window()));
}

int CatalogueWindowTest::shownPackages() const
{
    const QVariant count = property("packages", "count");
    return count.isValid() ? count.toInt() : -1;
}

int CatalogueWindowTest::matchingPackages(const std::function<bool(PackageNode *)> &matcher) const
{
    const auto index = m_engine->provider().packageRepository()->packageIndex();
    return PackageIndex::selectPackages(index, {}, matcher, {}).size();
}

void CatalogueWindowTest::completesASearch()
{
    const int all = shownPackages();
    press(Qt::Key_F, Qt::ControlModifier);
    type("woo");
    TRY_VERIFY(property("completionList", "count").toInt() > 1);
    MatchesKeywordSearch search;
    search.setSearchString("woo");
    TRY_COMPARE(shownPackages(), matchingPackages(search.matchFunction()));

    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Up);
    press(Qt::Key_Return);
    const QString chosen = text("search");
    QCOMPARE(chosen, QString("wood"));
    search.setSearchString(chosen);
    search.setMatchMode(MatchesKeywordSearch::FullMatch);
    const int matching = matchingPackages(search.matchFunction());
    QVERIFY(matching > 0 && matching < all);
    TRY_COMPARE(shownPackages(), matching);

    press(Qt::Key_Escape);
    TRY_COMPARE(shownPackages(), all);

    type("woo");
    TRY_VERIFY(item("completionList"));
    press(Qt::Key_Tab);
    TRY_VERIFY(!item("completionList"));
}

void CatalogueWindowTest::choosesCategories()
{
    HasKeyword garden, office;
    garden.setKeywordId("garden");
    office.setKeywordId("office");
    const auto isGarden = garden.matchFunction(), isOffice = office.matchFunction();
    const auto isBoth = [&](PackageNode *node) { return isGarden(node) && isOffice(node); };
    const auto isEither = [&](PackageNode *node) { return isGarden(node) || isOffice(node); };
    QVERIFY(matchingPackages(isGarden) > 0 && matchingPackages(isGarden) < shownPackages());
    click("category garden");
    TRY_COMPARE(shownPackages(), matchingPackages(isGarden));
    click("category office");
    TRY_COMPARE(shownPackages(), matchingPackages(isBoth));
    click("anyCategory");
    TRY_COMPARE(shownPackages(), matchingPackages(isEither));
    click("category garden");
    click("category office");
    TRY_COMPARE(shownPackages(), m_engine->provider().packageCount());
}

void CatalogueWindowTest::walksTheTypesByKeyboard()
{
    item("types")->forceActiveFocus(Qt::TabFocusReason);
    press(Qt::Key_End);
    QVERIFY(item("types")->property("currentIndex").toInt() > 1);
    press(Qt::Key_Home);
    press(Qt::Key_Down);
    press(Qt::Key_Right);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    QCOMPARE(property("types", "chosenType").toString(), QString("furniture:seating"));
    const int seats = m_engine->provider().summary().packagesByType.value({"furniture", "seating"});
    QVERIFY(seats > 0);
    TRY_COMPARE(shownPackages(), seats);
    press(Qt::Key_Up);
    press(Qt::Key_Left);
    TRY_VERIFY(!item("type furniture:seating"));
}

void CatalogueWindowTest::sortsByANumber()
{
    item("order")->forceActiveFocus(Qt::TabFocusReason);
    press(Qt::Key_Down);
    auto *model = property("packages", "model").value<QAbstractItemModel *>();
    QVERIFY(model);
    const int price = model->roleNames().key("price");
    const auto isSorted = [&] {
        QVector<int> prices;
        for (int row = 0; row < model->rowCount(); ++row)
            prices.append(model->index(row, 0).data(price).toInt());
        return std::is_sorted(prices.begin(), prices.end());
    };
    QVERIFY(!isSorted());
    QMetaObject::invokeMethod(item("order"), "activated", Q_ARG(int, 1));
    TRY_VERIFY(isSorted());
}

void CatalogueWindowTest::installsAPackage()
{
    item("packages")->forceActiveFocus(Qt::TabFocusReason);
    press(Qt::Key_Right);
    press(Qt::Key_Return); // the second package
    TRY_VERIFY(item("detailTitle"));
    const QString id = "armchair-nora";
    QCOMPARE(statusOf(id), PackageReference::Unknown);
    QCOMPARE(text("detailTitle"), QString("Nora armchair"));

    click("install");
    TRY_COMPARE(statusOf(id), PackageReference::Installed);
    TRY_COMPARE(text("installState"), QString("Installed"));
    QVERIFY(!item("install"));
    PackageReference *reference = m_engine->provider().packageReference(id);
    const QString file = reference->fileUrl("armchair-nora.svg").toLocalFile();
    QVERIFY2(file.startsWith(m_directory->filePath("data")), qPrintable(file));
    QVERIFY(QFile::exists(file));

    press(Qt::Key_Escape);
    TRY_VERIFY(item("packages"));
}

void CatalogueWindowTest::tellsWhyAnInstallFailed()
{
    const QString id = "armchair-club";
    openPackage(id);
    // A file stands where the package's directory has to be.
    const auto index = m_engine->provider().packageRepository()->packageIndex();
    const QString path =
        index->getPackage(QStringRef(&id))->installLocation().directory(false).path();
    writeFile(path, "");
    click("install");
    TRY_COMPARE(statusOf(id), PackageReference::Incomplete);
    TRY_COMPARE(text("installState"), QString("Incomplete"));
    TRY_VERIFY(text("installReason").contains(id));
    const int seconds = m_engine->installs().find(id)->secondsToRetry();
    QVERIFY2(seconds > 0 && seconds <= 30, qPrintable(QString::number(seconds)));
    QVERIFY(text("nextAttempt").contains("Next attempt in "));
    // The page is made anew with each change, which takes the focus and the place in it away.
    const QSignalSpy changes(m_engine->installs().find(id), &InstallState::changed);
    QSignalSpy countdown(m_engine->installs().find(id), &InstallState::secondsToRetryChanged);
    QVERIFY(countdown.wait(patience));
    QCOMPARE(changes.count(), 0);
}

void CatalogueWindowTest::collectsPackages()
{
    const QString file = m_directory->filePath("room.json");
    openPackage("armchair-club");
    click("toggleCollected");
    TRY_COMPARE(text("toggleCollected"), QString("Remove from collection"));
    QCOMPARE(m_engine->window()->title(), QString("New collection* – Catalogue"));
    press(Qt::Key_S, Qt::ControlModifier);
    chooseFile(file);
    QVERIFY(QFile::exists(file));
    QCOMPARE(m_engine->window()->title(), QString("room.json – Catalogue"));

    click("toggleCollected");
    press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    chooseFile(m_directory->filePath("empty")); // the ending comes by itself
    QVERIFY(QFile::exists(m_directory->filePath("empty.json")));
    press(Qt::Key_3, Qt::ControlModifier);
    TRY_VERIFY(item("collectionList"));
    QCOMPARE(property("collectionList", "count").toInt(), 0);
    QVERIFY(item("emptyAction"));

    press(Qt::Key_O, Qt::ControlModifier);
    chooseFile(file);
    TRY_VERIFY(item("entry armchair-club"));
    TRY_COMPARE(text("state armchair-club"), QString("Installed"));
    TRY_VERIFY(hasFocus("collectionList"));
    press(Qt::Key_Delete);
    TRY_VERIFY(!item("entry armchair-club"));
    QVERIFY(m_engine->collection().isModified());
    m_engine->collectionActions().save();

    m_engine->collectionActions().openFile(m_directory->path());
    TRY_VERIFY(item("collectionFaultText"));
    TRY_VERIFY(hasFocus("acknowledge"));
    press(Qt::Key_Return);
    TRY_VERIFY(!item("acknowledge"));
}

void CatalogueWindowTest::asksBeforeItCloses()
{
    m_engine->collectionActions().add("armchair-club");
    m_engine->window()->close();
    QVERIFY(m_engine->window()->isVisible());
    click("keepChanges");
    TRY_VERIFY(!item("keepChanges"));
    QVERIFY(m_engine->window()->isVisible());
    m_engine->window()->close();
    TRY_VERIFY(hasFocus("saveChanges"));
    press(Qt::Key_Escape);
    TRY_VERIFY(!item("saveChanges"));

    press(Qt::Key_N, Qt::ControlModifier);
    TRY_VERIFY(hasFocus("saveChanges"));
    press(Qt::Key_Return);
    chooseFile(m_directory->filePath("room.json"));
    QVERIFY(QFile::exists(m_directory->filePath("room.json")));
    QCOMPARE(m_engine->collection().count(), 0);

    m_engine->collectionActions().add("armchair-nora");
    m_engine->window()->close();
    click("discardChanges");
    TRY_VERIFY(!m_engine->window()->isVisible());
}

void CatalogueWindowTest::followsRequirements()
{
    openPackage("armchair-nora");
    click("requirement material-wool");
    TRY_COMPARE(text("detailTitle"), QString("Wool"));
    press(Qt::Key_Escape);
    TRY_COMPARE(text("detailTitle"), QString("Nora armchair"));
    click("back");
    TRY_VERIFY(item("packages"));
}

void CatalogueWindowTest::refusesAWrongSource()
{
    const QString path = m_directory->filePath("nowhere");
    QVERIFY(addSource("local", path).contains(path));
    QVERIFY(addSource("carrier pigeon", path).contains("carrier pigeon"));
    const QString fault = addSource("couchdb", "ftp://me:secret@example.org/db");
    QVERIFY2(!fault.isEmpty() && !fault.contains("secret"), qPrintable(fault));
    QCOMPARE(m_engine->sources().rowCount(), 1);
}

void CatalogueWindowTest::mergesAndRemovesSources()
{
    const QString own = m_directory->filePath("own");
    writeFile(own + "/packages/furniture/beds/bed-test/manifest.json", R"({"name": "Bed"})");
    const int before = shownPackages();

    click("openSources");
    TRY_VERIFY(hasFocus("newLocation"));
    QVERIFY(item("developmentKeyNote")); // of each build of the tests
    type(own);
    press(Qt::Key_Return);
    TRY_COMPARE(shownPackages(), before + 1);
    TRY_COMPARE(ofSource(1, SourceListModel::PackagesRole).toInt(), 1);
    QVERIFY(hasAnswered(1));

    m_engine->sources().remove(1);
    TRY_COMPARE(shownPackages(), before);
}

void CatalogueWindowTest::showsWhoSigned()
{
    const auto server = serveSigned(m_directory->path(), Trust::DefaultPrograms);
    QCOMPARE(addSource("server", server->url()), QString());
    openPackage("signed");
    const QString key = readFile(m_directory->filePath("studio.pem")).split('\n').value(1);
    QVERIFY(key.size() > 40);
    TRY_VERIFY(showsText(key));
}

void CatalogueWindowTest::tellsHowEachSourceDoes()
{
    const auto stranger = serveSigned(m_directory->path(), Trust::Nobody);
    QCOMPARE(addSource("server", "http://127.0.0.1:1/"), QString());
    QCOMPARE(addSource("server", stranger->url()), QString());

    TRY_VERIFY(faultOf(1).contains("refused"));
    QVERIFY(!hasAnswered(1));
    const QString refusal =
        TrackedSource::tr("its ledger was refused: damaged, or not signed for this program");
    TRY_COMPARE(faultOf(2), refusal);
    QVERIFY(hasAnswered(2));
    QCOMPARE(ofSource(2, SourceListModel::PackagesRole).toInt(), 0);
    QCOMPARE(m_engine->provider().faultCount(), 2);
    QCOMPARE(faultOf(0), QString());

    // What went wrong later comes first; when it was right is still told.
    stranger->interrupt();
    m_engine->provider().refresh();
    TRY_VERIFY(faultOf(2).contains("refused") && faultOf(2) != refusal);
    QVERIFY(hasAnswered(2));
    click("openSources");
    TRY_VERIFY(showsText(faultOf(1)));
}

void CatalogueWindowTest::startsWithoutASource()
{
    Options options = passingOptions();
    options.sources.clear();
    open(options);
    QCOMPARE(m_engine->provider().sourceCount(), 0);
    click("emptyAction");
    TRY_VERIFY(item("newLocation"));
}

void CatalogueWindowTest::remembers()
{
    open({});
    QCOMPARE(addSource("local", NKPM_EXAMPLE_CATALOGUE), QString());
    TRY_VERIFY(shownPackages() > 0);
    const QString removable = m_directory->filePath("removable");
    QVERIFY(QDir().mkpath(removable + "/packages"));
    QCOMPARE(addSource("local", removable), QString());
    QVERIFY(QDir().rename(removable, removable + "-out"));
    m_engine->installs().install("material-wool");
    m_engine->window()->setProperty("view", "list");
    m_engine->window()->resize(900, 600);
    m_engine->window()->close();

    open({});
    QCOMPARE(m_engine->provider().sourceCount(), 2);
    QCOMPARE(m_engine->provider().faultCount(), 1);
    QVERIFY(QDir().rename(removable + "-out", removable));
    m_engine->provider().refresh();
    QCOMPARE(m_engine->provider().faultCount(), 0);
    QCOMPARE(m_engine->window()->size(), QSize(900, 600));
    QCOMPARE(m_engine->window()->property("view").toString(), QString("list"));
    TRY_COMPARE(statusOf("material-wool"), PackageReference::Installed);
}

void CatalogueWindowTest::reachesEverythingByTab()
{
    press(Qt::Key_F, Qt::ControlModifier);
    QStringList reached;
    for (int i = 0; i < 20; ++i) {
        press(Qt::Key_Tab);
        // In a view the current row has the focus, the view is above it.
        const QQuickItem *focused = m_engine->window()->activeFocusItem();
        for (; focused; focused = focused->parentItem())
            reached.append(focused->objectName());
    }
    for (const QString name :
         {"order", "showCollection", "openSources", "types", "categories", "packages", "search"})
        QVERIFY2(reached.contains(name), qPrintable(name + " not in " + reached.join(' ')));
}

void CatalogueWindowTest::jumpsThroughThePackages()
{
    item("packages")->forceActiveFocus(Qt::TabFocusReason);
    const auto current = [this] { return item("packages")->property("currentIndex").toInt(); };
    press(Qt::Key_PageDown);
    QVERIFY(current() > 1);
    press(Qt::Key_End);
    QCOMPARE(current(), shownPackages() - 1);
    press(Qt::Key_PageUp);
    QVERIFY(current() < shownPackages() - 2);
    press(Qt::Key_Home);
    QCOMPARE(current(), 0);
}

void CatalogueWindowTest::fitsTheSmallestWindow()
{
    showView("list");
    const double before = item("packages")->width();
    m_engine->window()->resize(m_engine->window()->minimumSize());
    TRY_VERIFY(item("packages")->width() < before - 100);
    TRY_COMPARE(cutOffTexts(), QStringList());
}

void CatalogueWindowTest::views_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("view");
    for (const QString theme : {"light", "dark"}) {
        for (const QString view :
             {"grid", "list", "detail", "search", "sources", "collection", "emptyCollection",
              "unsavedCollection"})
            QTest::addRow("%s-%s", qPrintable(view), qPrintable(theme)) << theme << view;
    }
}

void CatalogueWindowTest::showView(const QString &view)
{
    const QString name = view.endsWith("Collection") ? "collection" : view;
    QMetaObject::invokeMethod(m_engine->window(), "showView", Q_ARG(QVariant, name));
    TRY_VERIFY(view != "detail" || item("detailTitle"));
    const QAbstractItemModel *collected = m_engine->collection().packages();
    for (int row = 0; row < collected->rowCount(); ++row) {
        TRY_COMPARE(
            collected->index(row, 0).data(CollectionModel::StatusRole).toInt(),
            int(PackageReference::Installed));
    }
    if (view != "unsavedCollection")
        return;
    m_engine->collection().remove("lamp-arc");
    m_engine->collectionActions().open();
    TRY_VERIFY(item("saveChanges"));
}

/// In whatever language the program runs: once in English, once in German.
void CatalogueWindowTest::views()
{
    QFETCH(const QString, theme);
    QFETCH(const QString, view);
    Options options = passingOptions();
    options.theme = theme;
    options.size = QSize(1000, 700);
    if (view == "collection" || view == "unsavedCollection")
        options.collection = NKPM_EXAMPLE_COLLECTION;
    open(options);
    TRY_VERIFY(shownPackages() > 0);
    showView(view);
    TRY_VERIFY(isStill(m_engine->window()->contentItem()));
    // Names may be long identifiers until the translation package is installed.
    TRY_COMPARE(cutOffTexts(), QStringList());
    if (view != "search") // completions are marked up
        QCOMPARE(markupTexts(), QStringList());

    QImage picture;
    grab(*m_engine->window(), [&picture](const QImage &image) { picture = image; });
    TRY_VERIFY(!picture.isNull());
    QCOMPARE(picture.size(), QSize(1000, 700));
    const int lightness = picture.pixelColor(500, 690).lightness(); // the status line
    QVERIFY(theme == "dark" ? lightness < 80 : lightness > 110);    // less below a dialog
    const QString name = QString("%1-%2-%3.png").arg(QLocale().name().left(2), theme, view);
    QVERIFY(QDir().mkpath(NKPM_PICTURES));
    QVERIFY(picture.save(QString(NKPM_PICTURES "/") + name));
}

QTEST_MAIN(CatalogueWindowTest)
#include "tst_cataloguewindow.moc"
