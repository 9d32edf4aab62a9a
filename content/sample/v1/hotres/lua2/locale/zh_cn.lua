return { hello = "你好" }
