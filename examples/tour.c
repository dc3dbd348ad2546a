/* A short tour of Larkspur. */
#include <lark/lark.h>
#include <stdio.h>

int main(void) {
    LarkApiContext* ctx = NULL;
    unsigned char hello[] = "Hello";
    LarkBinStr data = {hello, 5};
    LarkBinStr text = {0};
    int status = LARK_API_Init(&ctx, ".");
    if (status == LARK_OK) status = LARK_BASE64_Encode(ctx, &data, &text);
    if (status == LARK_OK) printf("%s\n", (const char*)text.data);
    LARK_BINSTR_Delete(&text);
    LARK_API_Finish(&ctx);
    return status != LARK_OK;
}
