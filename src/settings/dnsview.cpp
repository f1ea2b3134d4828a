#include "dnsview.h"

#include "design/kit/standin.h"

DnsView::DnsView(AppModel&, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("DNS в туннеле"));
}

const QList<DnsView::Resolver>& DnsView::resolvers()
{
    static const QList<Resolver> list{
        {QStringLiteral("cloudflare"), QStringLiteral("Cloudflare")},
        {QStringLiteral("google"), QStringLiteral("Google")},
        {QStringLiteral("quad9"), QStringLiteral("Quad9")},
        {QStringLiteral("adguard"), QStringLiteral("AdGuard")},
    };
    return list;
}
