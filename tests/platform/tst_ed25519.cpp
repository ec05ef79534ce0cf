// SPDX-FileCopyrightText: 2026 NorvakPackageManager contributors
// SPDX-License-Identifier: MIT

#include <norvakcrypto/ed25519.h>

#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

using nk::crypto::ed25519::PrivateKey;
using nk::crypto::ed25519::PublicKey;

namespace {

const QByteArray publicPrefix = QByteArray::fromHex("302a300506032b6570032100");
const QByteArray privatePrefix = QByteArray::fromHex("302e020100300506032b657004220420");

PublicKey publicKeyOf(const char *pointHex)
{
    return PublicKey::fromDER(publicPrefix + QByteArray::fromHex(pointHex));
}

PrivateKey privateKeyOf(const char *seedHex)
{
    return PrivateKey::fromPEM(
        "-----BEGIN PRIVATE KEY-----\n" + (privatePrefix + QByteArray::fromHex(seedHex)).toBase64()
        + "\n-----END PRIVATE KEY-----\n");
}

// One number of 32 little-endian bytes plus another, modulo 2 to the power of 256.
QByteArray sumOf(QByteArray number, const QByteArray &other)
{
    int carry = 0;
    for (int i = 0; i < number.size(); ++i) {
        carry += uchar(number.at(i)) + uchar(other.at(i));
        number[i] = char(carry);
        carry >>= 8;
    }
    return number;
}

const QByteArray groupOrder =
    QByteArray::fromHex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");

} // namespace

class tst_Ed25519 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void knownSignatures_data();
    void knownSignatures();
    void rejectsEveryOtherSignature();
    void rejectsWeakOrMalformedPoints();
    void rejectsDerOfAnotherShape();
    void readsArmour_data();
    void readsArmour();
    void readsPrivateKeys();
    void sharedKeyVerifiesOnManyThreads();
};

void tst_Ed25519::knownSignatures_data()
{
    QTest::addColumn<QByteArray>("seed");
    QTest::addColumn<QByteArray>("point");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("signature");
    const auto row = [](const char *name, const char *seed, const char *point, const char *message,
                        const char *signature) {
        QTest::newRow(name) << QByteArray(seed) << QByteArray(point) << QByteArray(message)
                            << QByteArray(signature);
    };
    // RFC 8032, section 7.1.
    row("empty message", "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
        "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
        "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555"
        "fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
    row("one byte", "4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
        "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
        "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da0"
        "85ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");
    row("a digest", "833fe62409237b9d62ec77587520911e9a759cec1d19755b7da901b96dca3d42",
        "ec172b93ad5e563bf4932c70e1245034c35467ef2efd4d64ebf819683467e2bf",
        "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
        "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f",
        "dc2a4459e7369633a52b1bf277839a00201009a3efbf3ecb69bea2186c26b5890"
        "9351fc9ac90b3ecfdfbc7c66431e0303dca179c138ac17ad9bef1177331a704");
}

void tst_Ed25519::knownSignatures()
{
    QFETCH(QByteArray, seed);
    QFETCH(QByteArray, point);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, signature);
    const PrivateKey key = privateKeyOf(seed.constData());
    QCOMPARE(key.publicKey().toDER(), publicPrefix + QByteArray::fromHex(point));
    QCOMPARE(key.sign(QByteArray::fromHex(message)).toHex(), signature);
    QVERIFY(publicKeyOf(point.constData())
                .verify(QByteArray::fromHex(signature), QByteArray::fromHex(message)));
}

void tst_Ed25519::rejectsEveryOtherSignature()
{
    const PrivateKey key = PrivateKey::generate();
    const QByteArray signature = key.sign("content");
    const auto verify = [&](const QByteArray &other) {
        return key.publicKey().verify(other, "content");
    };
    QVERIFY(verify(signature));
    for (int bit = 0; bit < signature.size() * 8; ++bit) {
        QByteArray changed = signature;
        changed[bit / 8] = char(changed.at(bit / 8) ^ (1 << bit % 8));
        QVERIFY2(!verify(changed), qPrintable(QString::number(bit)));
    }
    QVERIFY(!key.publicKey().verify(signature, "content "));
    QVERIFY(!PrivateKey::generate().publicKey().verify(signature, "content"));
    QVERIFY(!verify({}));
    QVERIFY(!verify(signature.left(63)));
    QVERIFY(!verify(signature + '\0'));
    QVERIFY(!verify(signature.toHex()));
    // S + L satisfies the equation just as S does; only the check of its range tells them apart.
    QVERIFY(!verify(signature.left(32) + sumOf(signature.mid(32), groupOrder)));
    // An R of small order.
    const QByteArray identity = QByteArray(1, '\1') + QByteArray(31, '\0');
    QVERIFY(!verify(identity + signature.mid(32)));
    QVERIFY(!verify(identity + QByteArray(32, '\0')));
}

void tst_Ed25519::rejectsWeakOrMalformedPoints()
{
    const char *const points[] = {
        "0100000000000000000000000000000000000000000000000000000000000000",  // order 1
        "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",  // order 2
        "0000000000000000000000000000000000000000000000000000000000000000",  // order 4
        "0000000000000000000000000000000000000000000000000000000000000080",  // the other sign
        "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05",  // order 8
        "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a",  // another
        "eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",  // 1, not reduced
        "edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",  // 4, not reduced
        "0200000000000000000000000000000000000000000000000000000000000000"}; // not on the curve
    // With a key of order 1 this one signature would fit every message.
    const QByteArray trivial = QByteArray(1, '\1') + QByteArray(63, '\0');
    for (const char *point : points) {
        const PublicKey key = publicKeyOf(point);
        QVERIFY2(!key.isValid(), point);
        QVERIFY2(!key.verify(trivial, "whatever"), point);
    }
}

void tst_Ed25519::rejectsDerOfAnotherShape()
{
    const QByteArray point = PrivateKey::generate().publicKey().toDER().mid(12);
    QVERIFY(PublicKey::fromDER(publicPrefix + point).isValid());
    for (const QByteArray &der :
         {QByteArray(), point, publicPrefix + point.left(31), publicPrefix + point + '\0'})
        QVERIFY2(!PublicKey::fromDER(der).isValid(), der.toHex());
    for (int at = 0; at < publicPrefix.size(); ++at) {
        QByteArray prefix = publicPrefix;
        prefix[at] = char(prefix.at(at) ^ 1);
        QVERIFY2(!PublicKey::fromDER(prefix + point).isValid(), prefix.toHex());
    }
}

void tst_Ed25519::readsArmour_data()
{
    QTest::addColumn<QByteArray>("pem");
    QTest::addColumn<bool>("valid");
    // RFC 8410, section 10.1.
    const QByteArray begin = "-----BEGIN PUBLIC KEY-----";
    const QByteArray body = "MCowBQYDK2VwAyEAGb9ECWmEzf6FQbrBZ9w7lshQhqowtrbLDFw4rXAxZuE=";
    const QByteArray end = "-----END PUBLIC KEY-----";
    const auto row = [](const char *name, const QByteArray &pem, bool valid) {
        QTest::newRow(name) << pem << valid;
    };
    row("as written", begin + '\n' + body + '\n' + end + '\n', true);
    row("without the last line end", begin + '\n' + body + '\n' + end, true);
    row("CRLF", begin + "\r\n" + body + "\r\n" + end + "\r\n", true);
    row("empty lines behind it", begin + '\n' + body + '\n' + end + "\n\n\r\n", true);
    row("body on two lines", begin + '\n' + body.left(30) + '\n' + body.mid(30) + '\n' + end, true);
    row("nothing", "", false);
    row("no markers", body, false);
    row("all on one line", begin + body + end, false);
    row("end marker missing", begin + '\n' + body + '\n', false);
    row("markers only", begin + '\n' + end, false);
    row("another label", "-----BEGIN PRIVATE KEY-----\n" + body + "\n-----END PRIVATE KEY-----",
        false);
    row("labels differ", begin + '\n' + body + "\n-----END PRIVATE KEY-----", false);
    row("text in front", "key:\n" + begin + '\n' + body + '\n' + end, false);
    row("two blocks", begin + '\n' + body + '\n' + end + '\n' + begin + '\n' + body + '\n' + end,
        false);
    row("blank in the body", begin + '\n' + body.left(30) + ' ' + body.mid(30) + '\n' + end, false);
    row("foreign character", begin + '\n' + body.left(30) + '!' + body.mid(31) + '\n' + end, false);
    row("padding missing", begin + '\n' + body.left(59) + '\n' + end, false);
    row("stray bits in the padding", begin + '\n' + body.left(58) + "F=\n" + end, false);
    row("NUL behind it", begin + '\n' + body + '\n' + end + '\0', false);
}

void tst_Ed25519::readsArmour()
{
    QFETCH(QByteArray, pem);
    QFETCH(bool, valid);
    const PublicKey key = PublicKey::fromPEM(pem);
    QCOMPARE(key.isValid(), valid);
    if (valid) {
        QCOMPARE(
            key.toDER().toHex(),
            QByteArray("302a300506032b657003210019bf44096984cdfe8541bac167dc3b96"
                       "c85086aa30b6b6cb0c5c38ad703166e1"));
        QCOMPARE(key.toPEM().size(), 113);
        QCOMPARE(PublicKey::fromPEM(key.toPEM()).toDER(), key.toDER());
    }
}

void tst_Ed25519::readsPrivateKeys()
{
    // RFC 8410, section 10.3; its public half stands in section 10.1.
    const QByteArray pem = "-----BEGIN PRIVATE KEY-----\n"
                           "MC4CAQAwBQYDK2VwBCIEINTuctv5E1hK1bbY8fdp+K06/nwoy/HU++CXqI9EdVhC\n"
                           "-----END PRIVATE KEY-----\n";
    const PrivateKey key = PrivateKey::fromPEM(pem);
    QCOMPARE(key.toPEM(), pem);
    QCOMPARE(
        key.publicKey().toDER().toBase64(),
        QByteArray("MCowBQYDK2VwAyEAGb9ECWmEzf6FQbrBZ9w7lshQhqowtrbLDFw4rXAxZuE="));
    QVERIFY(PrivateKey::generate().toPEM() != PrivateKey::generate().toPEM());

    QVERIFY(!PublicKey::fromPEM(pem).isValid());
    QVERIFY(!PrivateKey::fromPEM(QByteArray(pem).replace("PRIVATE", "PUBLIC")).isValid());
    QVERIFY(!PrivateKey::fromPEM(QByteArray(pem).replace("MC4CAQAw", "MC4CAQEw")).isValid());
    QVERIFY(!PrivateKey::fromPEM(QByteArray(pem).remove(40, 4)).isValid());
    const PrivateKey none = PrivateKey::fromPEM(QByteArray());
    QVERIFY(!none.isValid());
    QVERIFY(none.sign("content").isEmpty() && none.toPEM().isEmpty());
    QVERIFY(!none.publicKey().isValid());
    QVERIFY(none.publicKey().toDER().isEmpty() && none.publicKey().toPEM().isEmpty());
    QVERIFY(!none.publicKey().verify(key.sign("content"), "content"));
}

void tst_Ed25519::sharedKeyVerifiesOnManyThreads()
{
    const PrivateKey key = PrivateKey::generate();
    const PublicKey publicKey = key.publicKey();
    std::atomic_int good{0};
    std::vector<std::thread> threads;
    for (int number = 0; number < 4; ++number)
        threads.emplace_back([&key, &publicKey, &good, number] {
            for (int i = 0; i < 50; ++i) {
                const QByteArray message = QByteArray::number(number * 50 + i);
                good += publicKey.verify(key.sign(message), message) ? 1 : 0;
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    QCOMPARE(good.load(), 200);
}

QTEST_APPLESS_MAIN(tst_Ed25519)
#include "tst_ed25519.moc"
