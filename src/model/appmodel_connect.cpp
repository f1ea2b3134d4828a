#include "appmodel.h"

QCoro::Task<> AppModel::connect()
{
    co_return;
}
