{
 "name": "Custom/Transition",
 "renderQueue": 3000,
 "properties": [
  {
   "name": "_MainTex",
   "type": "Texture",
   "default": [
    1,
    1,
    1,
    1
   ]
  },
  {
   "name": "_Amount",
   "type": "Float",
   "default": 0
  }
 ],
 "type": "Shader"
}
