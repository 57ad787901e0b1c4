/*
 * Passes one received key's value, or its loss, on to the bound parameters in the order they were
 * added.
 */
#include "qel/model/Qel_pdo.h"

#include "qel/model/Qel_param.h"

namespace qel {

void TQelPdo::AddParam(TQelParam* param) { Params.push_back(param); }

void TQelPdo::SetValue(std::uint32_t value)
{
    for (TQelParam* param : Params)
        param->SetRaw(value);
}

void TQelPdo::Disable()
{
    for (TQelParam* param : Params)
        param->Invalidate();
}

} // namespace qel
