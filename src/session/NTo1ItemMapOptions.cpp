#include "session/NTo1ItemMapOptions.h"

#include "session/DestOptions.h"
#include "session/DestSetOptions.h"
#include "session/SourceSetOptions.h"

namespace stilbrook {

void TNTo1ItemMapOptions::ConfigOne(int index) {
    SourceSet().ConfigItem(index);
    TDestOptions& dest = DestSet().DestOptions();
    dest.InNTo1Run = true;
    dest.IsFirstItem = index == 0;
    dest.IsLastItem = index == GetItemCount() - 1;
}

}  // namespace stilbrook
