#pragma once

// Pieces the benchmarks of the contact book share: a contact book of real
// size written into a database (names, numbers, companies and addresses as
// users keep them), timing helpers, and the sqlcipher shell running the same
// statements on the same file.

#include "platform/db/Database.h"

#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace bench {

constexpr int kGroups = 200;

const char *const kSurnames[] = {
    "王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐",   "孙",   "马",   "朱",   "胡",  "郭", "何", "高",
    "林", "罗", "郑", "梁", "谢", "宋", "唐", "许", "韩", "冯", "邓",   "曹",   "彭",   "曾",   "肖",  "田", "董", "袁",
    "潘", "于", "蒋", "蔡", "余", "杜", "叶", "程", "苏", "魏", "吕",   "丁",   "任",   "沈",   "姚",  "卢", "姜", "崔",
    "钟", "谭", "陆", "汪", "范", "金", "石", "廖", "贾", "夏", "韦",   "付",   "方",   "白",   "邹",  "孟", "熊", "秦",
    "邱", "江", "尹", "薛", "闫", "段", "雷", "侯", "龙", "史", "陶",   "黎",   "贺",   "顾",   "毛",  "郝", "龚", "邵",
    "万", "钱", "严", "覃", "武", "戴", "莫", "孔", "向", "汤", "欧阳", "司马", "诸葛", "上官", "东方"};
const char *const kGiven[] = {"伟", "芳", "娜", "秀", "英", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳",
                              "杰", "娟", "涛", "明", "超", "兰", "霞", "平", "刚", "桂", "华", "飞", "鑫", "波",
                              "斌", "宇", "浩", "凯", "健", "俊", "帆", "帅", "旭", "宁", "龙", "林", "欢", "阳",
                              "建", "亮", "成", "佳", "红", "玲", "梅", "莉", "婷", "雪", "琳", "晶", "慧", "倩",
                              "颖", "萍", "燕", "丹", "博", "文", "轩", "睿", "泽", "晨", "子", "思", "雨", "欣",
                              "怡", "嘉", "梓", "涵", "一", "诺", "晓", "志", "海", "国"};
const char *const kCities[] = {"北京", "上海", "广州", "深圳", "杭州", "南京", "武汉", "成都", "重庆", "西安",
                               "天津", "苏州", "郑州", "长沙", "青岛", "厦门", "宁波", "合肥", "济南", "福州"};
const char *const kBrands[] = {"华信", "恒达", "宏图", "鑫源", "盛世", "金桥", "天成", "博远", "中联", "新创",
                               "永泰", "瑞丰", "汇通", "海川", "东方", "同创", "远航", "兴业", "嘉禾", "锦程"};
const char *const kTrades[] = {"科技", "贸易", "电子", "建材", "物流", "食品", "医药", "服装",
                               "机械", "网络", "文化", "置业", "咨询", "印务", "汽车"};
const int kPrefixes[] = {130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 150, 151, 152, 153, 155, 156, 157,
                         158, 159, 166, 173, 177, 180, 181, 182, 183, 185, 186, 187, 188, 189, 191, 198, 199};

template<typename T, size_t N>
inline const T &pick(std::mt19937 &random, const T (&list)[N])
{
    return list[std::uniform_int_distribution<size_t>(0, N - 1)(random)];
}

inline QString chineseName(std::mt19937 &random)
{
    QString name = QString::fromUtf8(pick(random, kSurnames)) + QString::fromUtf8(pick(random, kGiven));
    if (random() % 3 != 0)
        name += QString::fromUtf8(pick(random, kGiven));
    return name;
}

inline QString mobile(std::mt19937 &random)
{
    return QString::number(pick(random, kPrefixes)) +
           QStringLiteral("%1").arg(random() % 100000000, 8, 10, QLatin1Char('0'));
}

inline double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

inline double time(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return seconds(timer);
}

// Writes rows contacts in kGroups groups (20 top groups with 9 subgroups
// each). With duplicateShare above 0 that share of the contacts, at random,
// takes the mobile number of an earlier contact instead of a new one.
inline void fillContacts(Database &db, int rows, std::vector<qint64> *groupIds, double duplicateShare = 0.0)
{
    std::mt19937 random(2026);
    Transaction transaction(db);
    Statement group = db.prepare(QStringLiteral("INSERT INTO MYN_GroupInfo (GroupName, ParentID) VALUES (?, ?)"));
    for (int i = 0; i < kGroups; ++i) {
        // 20 top groups, each with 9 subgroups.
        const qint64 parent = i < 20 ? 0 : groupIds->at(size_t(i % 20));
        group.reset();
        group.bind(1, QString::fromUtf8(kCities[i % 20]) + QStringLiteral("客户%1组").arg(i + 1));
        group.bind(2, parent);
        group.exec();
        groupIds->push_back(db.lastInsertId());
    }
    Statement insert = db.prepare(
        QStringLiteral("INSERT INTO MYN_ClientInfo (GroupID, ClientName, Sex, Birthday, MobilePhone, TelPhone, "
                       "ClientEmail, CompanyName, ClientDuty, ClientAddress, Remark) VALUES (?,?,?,?,?,?,?,?,?,?,?)"));
    const QDate firstBirthday(1950, 1, 1);
    std::mt19937 duplicates(99);
    std::uniform_real_distribution<double> share(0.0, 1.0);
    std::vector<QString> numbers;
    for (int i = 0; i < rows; ++i) {
        insert.reset();
        const QString city = QString::fromUtf8(pick(random, kCities));
        insert.bind(1, random() % 33 == 0 ? qint64(0) : groupIds->at(random() % kGroups));
        insert.bind(2, chineseName(random));
        insert.bind(3, QString::fromUtf8(random() % 2 ? "男" : "女"));
        if (random() % 10 == 0)
            insert.bindNull(4);
        else
            insert.bind(4, firstBirthday.addDays(random() % 20000));
        // The duplicates draw from a generator of their own, so the book
        // without them is the same as ever.
        if (duplicateShare > 0 && !numbers.empty() && share(duplicates) < duplicateShare) {
            insert.bind(5, numbers[std::uniform_int_distribution<size_t>(0, numbers.size() - 1)(duplicates)]);
        } else {
            const QString number = mobile(random);
            if (duplicateShare > 0)
                numbers.push_back(number);
            insert.bind(5, number);
        }
        insert.bind(6, random() % 3 == 0
                           ? QStringLiteral("0%1-%2").arg(10 + random() % 900).arg(random() % 90000000 + 10000000)
                           : QString());
        insert.bind(7, random() % 4 == 0 ? QStringLiteral("user%1@example.cn").arg(i) : QString());
        insert.bind(8, city + QString::fromUtf8(pick(random, kBrands)) + QString::fromUtf8(pick(random, kTrades)) +
                           QStringLiteral("有限公司"));
        insert.bind(9, QString::fromUtf8(random() % 2 ? "经理" : "业务员"));
        insert.bind(10, city + QStringLiteral("市人民路%1号").arg(random() % 999 + 1));
        insert.bind(11, QString());
        insert.exec();
    }
    transaction.commit();
}

// The shell running one statement on the file, its rows written to
// /dev/null; the time of a run that only opens the file is taken off.
struct Shell {
    QString program;
    QString file;
    QString keyPragma;

    double run(const QString &sql) const
    {
        QProcess process;
        process.setProgram(program);
        process.setArguments({file});
        QElapsedTimer timer;
        timer.start();
        process.start();
        process.write((keyPragma + QStringLiteral(".output /dev/null\n") + sql + QStringLiteral(";\n")).toUtf8());
        process.closeWriteChannel();
        process.waitForFinished(-1);
        const double elapsed = seconds(timer);
        const QByteArray errors = process.readAllStandardError();
        if (!errors.isEmpty())
            std::fprintf(stderr, "sqlcipher: %s\n", errors.constData());
        return elapsed;
    }
    double net(const QString &sql) const
    {
        const double open = run(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        return std::max(run(sql) - open, 0.0);
    }
};

} // namespace bench
