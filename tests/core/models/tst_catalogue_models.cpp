/*
 * Pins down how a catalogue reply is read into products, categories, sides and meta-categories,
 * and how single records are written back as JSON. A reply is parsed to a Json value, handed to a
 * fromJson, and then checked through fields, helper methods or the exact bytes of toJson. Slots
 * ending in _data fill a table, and QtTest runs the slot of the same name once per row, fetching
 * the columns by name. One test also checks that equal side lists share their storage, for both
 * ways of parsing a body.
 */
#include "core/models/catalogue_data.h"
#include "core/utils/json_reader.h"

#include <QTest>

namespace tst_catalogue_models {

namespace {
// JSON written with single quotes, so the cases stay readable.
QByteArray text(const char *singleQuoted) { return QByteArray(singleQuoted).replace('\'', '"'); }
// The swap touches each single quote in the literal, so a value in these cases cannot contain an
// apostrophe: it would end the JSON string early.
Json json(const char *singleQuoted) { return JsonText::parse(text(singleQuoted)); }

// Leaves out 'sides' and 'metaCategories', because the rows that read are also checked for both
// lists being empty.
const char *validReply =
    "{'categories':[{'id':'cat-bier','name':'Bier'}],"
    "'products':[{'id':'p-pils','name':'Pils','price':4.8,'tax':20,'category':'cat-bier'}]}";
} // namespace

class TestCatalogueModels : public QObject {
    Q_OBJECT
private slots:
    // Two rules are at work: 'categories' and 'products' must be there as lists, while 'sides' and
    // 'metaCategories' may be missing or null. Beyond that, one bad element or key anywhere inside
    // fails the whole reply instead of being skipped. A new row marked true must leave both
    // optional lists empty, since the test asserts that.
    void replyReadingRules_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("reads");
        QTest::newRow("minimal") << text(validReply) << true;
        QTest::newRow("sides and meta-categories null")
            << text("{'categories':[],'products':[],'sides':null,'metaCategories':null}") << true;
        QTest::newRow("no products") << text("{'categories':[]}") << false;
        QTest::newRow("no categories") << text("{'products':[]}") << false;
        // Null stands for an empty list only with the optional lists; for 'products' it fails just
        // as a missing key does.
        QTest::newRow("products null") << text("{'categories':[],'products':null}") << false;
        QTest::newRow("element not an object") << text("{'categories':[],'products':['p-1']}") << false;
        QTest::newRow("reply is a list") << text("[]") << false;
        // 1.0 equals a whole number but is written as a decimal, and an integer field takes only
        // integers. The value 1 would be read.
        QTest::newRow("minSelect 1.0")
            << text("{'categories':[],'products':[{'id':'p','name':'P','price':1,'tax':7,'category':'c',"
                    "'sideGroups':[{'id':'g','name':'G','minSelect':1.0}]}]}")
            << false;
        QTest::newRow("depositQuantity 1.5")
            << text("{'categories':[],'products':[{'id':'p','name':'P','price':1,'tax':7,'category':'c',"
                    "'depositQuantity':1.5}]}")
            << false;
        // A number field does not convert text, so '1,00' fails even though it looks like a price.
        QTest::newRow("price as text")
            << text("{'categories':[],'products':[{'id':'p','name':'P','price':'1,00','tax':7,'category':'c'}]}")
            << false;
        // An optional key may be absent or null, as the defaults test shows, but once it holds a
        // value the type has to match.
        QTest::newRow("optional short label of another type")
            << text("{'categories':[],'products':[{'id':'p','name':'P','price':1,'tax':7,'category':'c',"
                    "'shortLabel':5}]}")
            << false;
        // The valid first id does not help: the number in second place fails the product, and with
        // it the reply.
        QTest::newRow("side id list with a number")
            << text("{'categories':[],'products':[{'id':'p','name':'P','price':1,'tax':7,'category':'c',"
                    "'sides':['s-1',2]}]}")
            << false;
        QTest::newRow("meta-category without category ids")
            << text("{'categories':[],'products':[],'metaCategories':[{'id':'m','name':'M'}]}") << false;
        QTest::newRow("side without tax")
            << text("{'categories':[],'products':[],'sides':[{'id':'s','name':'S','price':1}]}") << false;
    }
    void replyReadingRules() {
        QFETCH(QByteArray, reply);
        QFETCH(bool, reads);
        // Parsed outside the exception check, so only CatalogueData::fromJson can supply the
        // expected JsonReadError.
        const Json value = JsonText::parse(reply);
        if (reads) {
            const CatalogueData data = CatalogueData::fromJson(value);
            QVERIFY(data.sides.isEmpty());
            QVERIFY(data.metaCategories.isEmpty());
        } else {
            QVERIFY_THROWS_EXCEPTION(JsonReadError, CatalogueData::fromJson(value));
        }
    }

    // Each record here carries little more than its required keys, so the checks show what a
    // missing key turns into: active flags become true, the other flags false, position 0.
    // 'shortLabel' is given as null and must read the same as a missing key.
    void defaultsOfOptionalKeys() {
        const CatalogueData data = CatalogueData::fromJson(json(
            "{'categories':[{'id':'c','name':'C'}],"
            "'products':[{'id':'p','name':'P','price':4,'tax':7,'category':'c','shortLabel':null,"
            "'sideGroups':[{'id':'g','name':'G'}]}],"
            "'metaCategories':[{'id':'m','name':'M','categoryIds':['c']}],"
            "'sides':[{'id':'s','name':'S','price':0,'tax':7}]}"));
        const Product &p = data.products.at(0);
        QCOMPARE(p.price, 4.0);
        QVERIFY(!p.shortLabel);
        QVERIFY(p.isActive);
        QVERIFY(!p.isDepositArticle);
        QVERIFY(!p.isPriceFlexible);
        // Unset, which differs from a present but empty list; hasSidesFollowsTheSideIds covers the
        // difference.
        QVERIFY(!p.sides);
        const SideGroup &g = p.sideGroups->at(0);
        // With these defaults a group without limits is optional and takes at most one side:
        // minSelect 0, maxSelect 1.
        QCOMPARE(g.minSelect, 0);
        QCOMPARE(g.maxSelect, 1);
        QVERIFY(g.sides.isEmpty());
        QVERIFY(!g.required);
        QCOMPARE(data.categories.at(0).position, 0);
        QVERIFY(data.categories.at(0).isActive);
        QVERIFY(data.metaCategories.at(0).isActive);
        QVERIFY(!data.sides.at(0).hasSubOptions());
    }

    // Tells three states apart. Absent and null leave the optional unset, [] sets it to an empty
    // list, and a list with an id sets it and is the only state where hasSides() is true.
    void hasSidesFollowsTheSideIds_data() {
        QTest::addColumn<QByteArray>("sides");
        QTest::addColumn<bool>("hasSides");
        QTest::addColumn<bool>("idsPresent");
        // An empty fragment adds nothing to the object, so the key is truly absent. The other
        // fragments bring their own leading comma and real double quotes, as they do not pass
        // through text().
        QTest::newRow("absent") << QByteArray() << false << false;
        QTest::newRow("null") << QByteArray(",\"sides\":null") << false << false;
        QTest::newRow("empty") << QByteArray(",\"sides\":[]") << false << true;
        QTest::newRow("one") << QByteArray(",\"sides\":[\"side-pommes\"]") << true << true;
    }
    void hasSidesFollowsTheSideIds() {
        QFETCH(QByteArray, sides);
        QFETCH(bool, hasSides);
        QFETCH(bool, idsPresent);
        // The object is left open on purpose of splicing: the row's fragment goes in after
        // 'category' and the closing brace follows it.
        const Product p = Product::fromJson(JsonText::parse(
            text("{'id':'p','name':'P','price':1,'tax':7,'category':'c'") + sides + "}"));
        QCOMPARE(p.hasSides(), hasSides);
        QCOMPARE(p.sides.has_value(), idsPresent);
    }

    // The match is exact and case-sensitive: 'Single' does not count, and neither does a missing
    // mode.
    void singleSelectOnlyForSingle_data() {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<bool>("single");
        QTest::newRow("single") << QByteArray(",\"subOptionsSelectMode\":\"single\"") << true;
        QTest::newRow("multi") << QByteArray(",\"subOptionsSelectMode\":\"multi\"") << false;
        QTest::newRow("Single") << QByteArray(",\"subOptionsSelectMode\":\"Single\"") << false;
        QTest::newRow("absent") << QByteArray() << false;
    }
    void singleSelectOnlyForSingle() {
        QFETCH(QByteArray, mode);
        QFETCH(bool, single);
        const Side side = Side::fromJson(JsonText::parse(text("{'id':'s','name':'S','price':0,'tax':7") + mode + "}"));
        QCOMPARE(side.isSingleSelect(), single);
    }

    // Products that offer the same sides hold one copy of the list, read from the body and from a
    // tree alike; a list that differs in one id, or in a group's name, keeps its own.
    void equalSideListsAreSharedOnce() {
        // Products a and b carry equal lists. Product c differs in one side id (s3 for s2) and in
        // the group name (Sauce for Beilage), so neither of its lists may be merged with theirs.
        const QByteArray reply = text(
            "{'categories':[],'products':["
            "{'id':'a','name':'A','price':1,'tax':10,'category':'c','sides':['s1','s2'],"
            "'sideGroups':[{'id':'g','name':'Beilage','sides':['s1']}]},"
            "{'id':'b','name':'B','price':1,'tax':10,'category':'c','sides':['s1','s2'],"
            "'sideGroups':[{'id':'g','name':'Beilage','sides':['s1']}]},"
            "{'id':'c','name':'C','price':1,'tax':10,'category':'c','sides':['s1','s3'],"
            "'sideGroups':[{'id':'g','name':'Sauce','sides':['s1']}]}]}");
        for (const bool fromDocument : {true, false}) {
            // The JsonDocument is a temporary that is gone after this statement, so the checks
            // below work on data that has outlived its document.
            const CatalogueData data = fromDocument ? CatalogueData::fromJson(JsonDocument::parse(reply).root())
                                                    : CatalogueData::fromJson(JsonText::parse(reply));
            const QList<Product> &products = data.products;
            // Compares storage, not content: two equal but separate copies would fail here.
            QVERIFY(products[0].sides->isSharedWith(*products[1].sides));
            QVERIFY(products[0].sideGroups->isSharedWith(*products[1].sideGroups));
            QCOMPARE(*products[2].sides, (QStringList{QStringLiteral("s1"), QStringLiteral("s3")}));
            QCOMPARE(products[2].sideGroups->first().name, QStringLiteral("Sauce"));
        }
    }

    // The unknown key 'extra' is dropped, and so are the side ids and side groups; only the
    // derived 'hasSides' tells of them. Missing optional values are written as null instead of
    // being left out.
    void productWritesItsFifteenKeysInOrder() {
        const Product p = Product::fromJson(
            json("{'id':'p-wasser','name':'Mineralwasser','price':4,'tax':19,'category':'cat-alkoholfrei',"
                 "'depositProductId':'p-pfand','sides':['s-1'],'sideGroups':[{'id':'g','name':'G'}],'extra':1}"));
        const QByteArray written = JsonText::dump(p.toJson());
        // A comparison of bytes, so key order counts. The integers 4 and 19 come back as 4.0 and
        // 19.0 because price and tax are decimals once read.
        QCOMPARE(written, text("{'id':'p-wasser','name':'Mineralwasser','shortLabel':null,'price':4.0,'tax':19.0,"
                               "'category':'cat-alkoholfrei','isDepositArticle':false,'depositKind':null,"
                               "'depositProductId':'p-pfand','depositQuantity':null,'isActive':true,"
                               "'hasSides':true,'image':null,'description':null,'isPriceFlexible':false}"));
        // Written without the side ids, a product reads back without sides.
        const Product back = Product::fromJson(p.toJson());
        // The written 'hasSides' is true, yet the product read back answers false: the answer
        // comes from the side ids, not from that key.
        QVERIFY(!back.hasSides());
        QVERIFY(!back.sides);
        QCOMPARE(back.depositProductId, p.depositProductId);
    }

    void recordsWriteTheirKeysInOrder_data() {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("written");
        // The input keys come in another order than the output, which shows that the order is set
        // by toJson. Missing optional keys are left out here, not written as null.
        QTest::newRow("side without extras")
            << QByteArray("side") << text("{'tax':7,'price':3.5,'name':'Pommes','id':'s'}")
            << text("{'id':'s','name':'Pommes','price':3.5,'tax':7.0}");
        // A priceModifier of 0 is present and is therefore written as 0.0, while option o1, which
        // has none, gets no such key.
        QTest::newRow("side with sub-options")
            << QByteArray("side")
            << text("{'id':'s','name':'Dressing','price':0,'tax':7,'groupName':'Dressing','subOptionsFreeQuantity':1,"
                    "'subOptionsSelectMode':'single','subOptions':[{'id':'o1','name':'French'},"
                    "{'id':'o2','name':'Joghurt','priceModifier':0.5}],'priceModifier':0}")
            << text("{'id':'s','name':'Dressing','price':0.0,'tax':7.0,'priceModifier':0.0,'subOptions':["
                    "{'id':'o1','name':'French'},{'id':'o2','name':'Joghurt','priceModifier':0.5}],"
                    "'subOptionsSelectMode':'single','subOptionsFreeQuantity':1,'groupName':'Dressing'}");
        // Required, the limits and the side list are written even at their defaults; freeQuantity,
        // pricePerExtra and position appear only when they were given.
        QTest::newRow("side group defaults")
            << QByteArray("group") << text("{'id':'g','name':'Beilage'}")
            << text("{'id':'g','name':'Beilage','required':false,'minSelect':0,'maxSelect':1,'sides':[]}");
        QTest::newRow("side group in full")
            << QByteArray("group")
            << text("{'position':2,'sides':['a'],'pricePerExtra':1.5,'freeQuantity':0,'maxSelect':2,"
                    "'minSelect':0,'required':true,'name':'Sauce','id':'g'}")
            << text("{'id':'g','name':'Sauce','required':true,'minSelect':0,'maxSelect':2,'freeQuantity':0,"
                    "'pricePerExtra':1.5,'sides':['a'],'position':2}");
        // Unlike a side, a category writes its missing icon and defaultCourseSequenceId as null.
        QTest::newRow("category")
            << QByteArray("category") << text("{'id':'c','name':'Bier','color':'#FFD54F'}")
            << text("{'id':'c','name':'Bier','icon':null,'color':'#FFD54F','position':0,'isActive':true,"
                    "'defaultCourseSequenceId':null}");
        QTest::newRow("meta-category")
            << QByteArray("meta") << text("{'id':'m','name':'Getränke','categoryIds':['c1','c2'],'isActive':false}")
            << text("{'id':'m','name':'Getränke','icon':null,'color':null,'categoryIds':['c1','c2'],"
                    "'position':0,'isActive':false}");
    }
    void recordsWriteTheirKeysInOrder() {
        QFETCH(QByteArray, kind);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, written);
        const Json in = JsonText::parse(input);
        Json out;
        // The last branch takes whatever kind the earlier ones did not match, so a further record
        // type needs its own branch before it.
        if (kind == "side")
            out = Side::fromJson(in).toJson();
        else if (kind == "group")
            out = SideGroup::fromJson(in).toJson();
        else if (kind == "category")
            out = Category::fromJson(in).toJson();
        else
            out = MetaCategory::fromJson(in).toJson();
        QCOMPARE(JsonText::dump(out), written);
    }
};

} // namespace tst_catalogue_models

// Runs the slots without a GUI application, so no display is needed. The moc file is included
// after it because the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(tst_catalogue_models::TestCatalogueModels)
#include "tst_catalogue_models.moc"
