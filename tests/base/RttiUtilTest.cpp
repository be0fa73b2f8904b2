/*
 * Checks a registry that creates objects from qualified class names and raises EStilbrook with an
 * exact text for an unknown name or a class of the wrong kind.
 */
#include <gtest/gtest.h>

#include "base/RttiUtil.h"
#include "log/DebugHelper.h"
#include "platform/Exceptions.h"

namespace stilbrook {

// Registered names carry no namespace: this class is looked up as URttiProbe.TRttiProbe.
class TRttiProbe : public TObject {};
class TOtherProbe : public TObject {};

namespace {

TEST(RttiUtilTest, QualifiedNamesJoinUnitAndClass) {
    EXPECT_EQ(TRttiUtil::QualifiedName("TableSourceOptions"),
              "UTableSourceOptions.TTableSourceOptions");
    EXPECT_EQ(TRttiUtil::QualifiedNameOfClass("TMsSqlDBHelper"), "UMsSqlDBHelper.TMsSqlDBHelper");
}

TEST(RttiUtilTest, RegisteredClassIsCreatedByItsQualifiedName) {
    TRttiUtil::RegisterClass<TRttiProbe>();
    EXPECT_TRUE(TRttiUtil::IsRegistered("URttiProbe.TRttiProbe"));
    auto object = TRttiUtil::CreateByName("URttiProbe.TRttiProbe");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->ClassName(), "TRttiProbe");
}

TEST(RttiUtilTest, UnknownNameIsLoggedAndRaised) {
    // The log is shared static state, so an entry left by an earlier test could otherwise satisfy
    // the search below.
    TDebugHelper::ClearLog();
    try {
        TRttiUtil::CreateByName("UNowhere.TNowhere");
        FAIL() << "expected an exception";
    } catch (const EStilbrook& error) {
        EXPECT_STREQ(error.what(), "Can not find class type: UNowhere.TNowhere");
    }
    EXPECT_NE(TDebugHelper::GetLogText().find("[error]\tCan not find class type: UNowhere.TNowhere"),
              std::string::npos);
}

TEST(RttiUtilTest, ClassOfAnotherKindRaisesCastError) {
    // Registered here too so that the test can run alone; when both tests share a process,
    // registering twice must do no harm.
    TRttiUtil::RegisterClass<TRttiProbe>();
    try {
        TRttiUtil::CreateAs<TOtherProbe>("URttiProbe.TRttiProbe", "TOtherProbe");
        FAIL() << "expected an exception";
    } catch (const EStilbrook& error) {
        EXPECT_STREQ(error.what(), "Cast Error: TObject to TOtherProbe, Real type: TRttiProbe");
    }
}

}  // namespace
}  // namespace stilbrook
