// Pinyin initials of 100,000 two- and three-character names, ten rounds; min / median / max of a
// round beside the goal of over 1 million characters a second.
#include "BenchSupport.h"
#include "uTPinyin.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringList>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString surnames = QStringLiteral("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤");
    const QString given = QStringLiteral("伟芳娜秀敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉兰萍红梅鑫波斌宇浩凯健俊帆帅旭宁龙林欣晨辰瑞琪佳怡嘉子轩涵博文雨泽昊天思彤梓萱诗琳喆玥堃赟");
    QRandomGenerator rng(20260212);
    QStringList names;
    names.reserve(100000);
    qint64 chars = 0;
    for (int i = 0; i < 100000; ++i) {
        QString name = surnames.at(rng.bounded(int(surnames.size())));
        const int rest = 1 + rng.bounded(2);
        for (int k = 0; k < rest; ++k)
            name += given.at(rng.bounded(int(given.size())));
        chars += name.size();
        names << name;
    }
    GetPinyinInitials(QStringLiteral("王")); // builds the table once, outside the timing

    // Goal: over a million characters a second, so one round of the names within this time.
    const double goalMs = chars / 1e6 * 1000;
    qint64 letters = 0;
    const TLoadSpan load;
    TStats round{{}, 1};
    const int rounds = 10;
    for (int r = 0; r < rounds; ++r)
        round.add(timed([&] {
            for (const QString &n : std::as_const(names))
                letters += GetPinyinInitials(n).size();
        }));
    std::printf("pinyin initials of %d names (%lld characters), one round: %s  goal: under %.0f ms (1 million characters/s)\n",
                int(names.size()), chars, qPrintable(round.text()), goalMs);
    std::printf("  median rate: %.1f million characters/s (%lld letters)\n", chars / round.median() / 1e3, letters);
    std::printf("%s\n", qPrintable(load.text()));
    return 0;
}
