// The editor's header stands on its own: a descendant includes it first and reaches the
// line grid's data source without knowing what the base includes.

#include "uBaseForm.h"

#include <gtest/gtest.h>

TEST(BaseFormHeader, ADescendantReachesTheGridsDataSourceFromTheHeaderAlone)
{
    TfrmBase form;
    ASSERT_NE(form.dbgItems, nullptr);
    EXPECT_EQ(form.dbgItems->DataSource(), nullptr);
    EXPECT_EQ(form.dbgItems->DataSet(), nullptr);
}
